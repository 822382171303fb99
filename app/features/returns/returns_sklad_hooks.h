#pragma once
// Fills the warehouse's return and write-off slots.
struct SkladHooks;
void registerReturnsSkladHooks(SkladHooks& hooks);
