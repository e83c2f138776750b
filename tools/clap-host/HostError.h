// The one exception type of the test host: a clear message of what failed.
#pragma once

#include <stdexcept>
#include <string>

namespace qfhost
{

class HostError : public std::runtime_error
{
public:
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qfhost
