#pragma once
// Giving freed heap back to the system. The allocator keeps the pages of a freed long answer
// (a list of 100,000 rows, its JSON and its rows) for later allocations, so a page that held one
// would leave the program that much larger after it closed; pages that may hold such lists ask
// for the heap to be trimmed when they close.

namespace freedmemory {

// Trims the heap from the event loop, once the closing page and what its closing disposes are
// gone. Does nothing where the allocator cannot trim.
void releaseSoon();

}  // namespace freedmemory
