#pragma once
// Whether a video a batch made earlier is whole, for an output whose record holds no size
// and hash of it (a record written before records did): the file opens, has a video stream
// with packets, they read to the end of the file, and, where the container states a
// duration, they reach it to within half a frame (a file cut short keeps the header that
// states the full duration; torvane writes it from the packets themselves).
#include <string>

namespace torvane::video_tool::batch {

bool VideoLooksComplete(const std::string &path);

} // namespace torvane::video_tool::batch
