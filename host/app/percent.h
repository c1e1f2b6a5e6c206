// Percent-decoding of the parts of the program's own addresses.
#pragma once

#include <string>
#include <string_view>

namespace plumeta::app {

/** `text` with every valid "%XX" replaced by its byte; anything else kept as written. */
std::string percent_decode(std::string_view text);

}  // namespace plumeta::app
