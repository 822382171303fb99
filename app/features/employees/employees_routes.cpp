/*
 * Maps two addresses to page factories: the list page needs the container alone, the detail page
 * also the id from the address and an Employee when the navigation brings one.
 */
#include "features/employees/employees_routes.h"

#include "features/employees/presentation/employee_detail_page.h"
#include "features/employees/presentation/employees_page.h"
#include "router/route.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace employees {

QString EmployeesPaths::detail(qint64 employeeId) { return u"/employees/"_s + QString::number(employeeId); }

QList<RouteDef> employeesRoutes() {
    return {{QStringView(EmployeesPaths::list).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new EmployeesPage(c); }},
            {QStringView(EmployeesPaths::detailPattern).toString(),
             [](ProviderContainer& c, const RouteMatch& m) -> QWidget* {
                 // Only plain digits: anything else shows the router's not-found page.
                 const QString segment = m.param(u"id"_s);
                 // The emptiness check is needed because all_of is true for an empty range; a
                 // sign, as in "-5", is refused too.
                 const bool decimal = !segment.isEmpty() && std::all_of(segment.begin(), segment.end(), [](QChar ch) {
                     return ch >= u'0' && ch <= u'9';
                 });
                 const std::optional<qint64> id = decimal ? m.intParam(u"id"_s) : std::nullopt;
                 // This also covers a digit string for which intParam gives no number.
                 if (!id) return nullptr;
                 std::optional<Employee> first;
                 // Without an Employee in extra, first stays empty and the page gets only the id.
                 if (m.extra.metaType() == QMetaType::fromType<Employee>()) first = m.extra.value<Employee>();
                 return new EmployeeDetailPage(c, *id, std::move(first));
             }}};
}

}  // namespace employees
