#pragma once
// A failure that ends the run, with the exit status that names its kind.
#include <stdexcept>
#include <string>

namespace torvane::video_tool {

class ToolError : public std::runtime_error {
  public:
    ToolError(int exitCode, const std::string &message)
        : std::runtime_error(message), exitCode_(exitCode) {}
    int exitCode() const { return exitCode_; }

  private:
    int exitCode_;
};

} // namespace torvane::video_tool
