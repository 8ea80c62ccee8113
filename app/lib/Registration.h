#pragma once
namespace cb {
/// Registers every component type of the engine and the game, in layer order.
/// Safe to call more than once.
void registerAllTypes();
}  // namespace cb
