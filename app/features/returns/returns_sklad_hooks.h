#pragma once
// Fills the warehouse's return and write-off slots.
void registerReturnsSkladHooks();
