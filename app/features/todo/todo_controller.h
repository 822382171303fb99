#pragma once
// The to-do list's provider. Its state lives in the event-driven holder of bloc/, one per page
// and shop; the container holds only the repository they share.
#include "core/state/provider.h"
#include "features/todo/data/todo_repository.h"

namespace todo {

// On the shared request client of the REST client.
extern const ServiceProvider<TodoRepository> todoRepositoryProvider;

}  // namespace todo
