#pragma once
// Where the employees pages are, and the routes that build them.
#include <QtCore/QList>
#include <QtCore/QString>

struct RouteDef;

namespace employees {

struct EmployeesPaths {
    static constexpr auto list = u"/employees";
    static constexpr auto detailPattern = u"/employees/:id";

    // "/employees/17".
    static QString detail(qint64 employeeId);
};

// The employees page, and one employee's: a decimal id, and the row's Employee as first data.
QList<RouteDef> employeesRoutes();

}  // namespace employees
