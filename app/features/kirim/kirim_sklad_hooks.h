#pragma once
// Fills the warehouse's four goods-receipt slots.
void registerKirimSkladHooks();
