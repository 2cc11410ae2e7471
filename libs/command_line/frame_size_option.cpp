#include "frame_size_option.h"

#include "option_values.h"

namespace torvane::command_line {

CLI::Option *AddFrameSizeOption(CLI::App &app, const std::string &name, FrameSize &size,
                                const std::string &help) {
    const auto parse = [](const std::string &text, FrameSize &parsed) {
        return ParseFrameSize(text.c_str(), parsed);
    };
    return AddParsedOption<FrameSize>(
               app, name, size, parse,
               "WxH with each side from 1 to " + std::to_string(kMaxFrameSide), help)
        ->type_name("WxH");
}

} // namespace torvane::command_line
