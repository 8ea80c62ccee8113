/*
 * Raises a flag and logs a line for each datagram handed over, whatever its content or length,
 * even when empty.
 */
#include "remote/JoggingHandler.h"

#include <spdlog/spdlog.h>

#include "platform/core/Describe.h"

namespace cb {

void JoggingHandler::SendDataStream(std::span<const uint8_t>) {
  jogging_vrx = true;
  spdlog::info("Step");
}

void JoggingHandler::describe(TypeBuilder<JoggingHandler>& d) {
  d.field("jogging_vrx", &JoggingHandler::jogging_vrx, "a step was received");
}

}  // namespace cb
