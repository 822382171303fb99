#pragma once
// Fills the warehouse's four goods-receipt slots.
struct SkladHooks;
void registerKirimSkladHooks(SkladHooks& hooks);
