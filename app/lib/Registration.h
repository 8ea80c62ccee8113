#pragma once
namespace cb {
/// Registers every component type of the engine and the game, in layer order.
/// Safe to call more than once.
void registerAllTypes();
/// Puts every subsystem's static state back as a fresh program start has it
/// (each subsystem resets its own; this is the one list of them). Every test
/// fixture calls it before and after its test.
void resetAllState();
}  // namespace cb
