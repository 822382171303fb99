#include "features/employees/employees_routes.h"

#include "features/employees/presentation/employees_page.h"
#include "router/placeholder_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace employees {

QString EmployeesPaths::detail(qint64 employeeId) { return u"/employees/"_s + QString::number(employeeId); }

QList<RouteDef> employeesRoutes() {
    return {{QStringView(EmployeesPaths::list).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new EmployeesPage(c); }},
            {QStringView(EmployeesPaths::detailPattern).toString(),
             [](ProviderContainer&, const RouteMatch& m) -> QWidget* {
                 return makePlaceholderPage(u"EmployeeDetailPage"_s, m);
             }}};
}

}  // namespace employees
