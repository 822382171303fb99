/*
 * Builds the to-do repository over the REST client's inner request client, which it only borrows
 * and must not outlive.
 */
#include "features/todo/todo_controller.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/state/container.h"

#include <memory>

namespace todo {

const ServiceProvider<TodoRepository> todoRepositoryProvider([](Ref ref) {
    return std::make_unique<TodoRepository>(ref.read(apiClientProvider).client());
});

}  // namespace todo
