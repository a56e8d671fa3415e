// Data-file reader and its error.
#include "commands/json_file.h"

#include "commands/platform/file_access.h"
#include "core/text_conversion.h"

#include <string_view>

JsonFileReaderException::JsonFileReaderException(std::u16string path, int status,
                                                 std::string detail)
    : path_(std::move(path)), status_(status), detail_(std::move(detail)) {
  message_ = wstring_to_utf8(path_) + ": " + status_name(status_);
  if (!detail_.empty()) message_ += " (" + detail_ + ")";
}

const char *JsonFileReaderException::status_name(int status) {
  switch (status) {
  case MissingFile:
    return "Missing File";
  case ReadError:
    return "Read Error";
  case InvalidJson:
    return "Invalid JSON";
  case InvalidData:
    return "Invalid Data";
  default:
    return "Unknown Status";
  }
}

boost::json::value read_json_file(const std::u16string &path) {
  std::string content;
  return read_json_file(path, content);
}

boost::json::value read_json_file(const std::u16string &path, std::string &content) {
  return read_json_file(path, content, platform::no_size_limit);
}

boost::json::value read_json_file(const std::u16string &path, std::string &content,
                                  std::uint64_t max_size) {
  std::string error;
  if (!platform::read_whole_file(path, content, error, max_size))
    throw JsonFileReaderException(path, JsonFileReaderException::ReadError, error);
  // Editors on Windows like to put a byte-order mark before UTF-8 text.
  std::string_view text = content;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  boost::system::error_code ec;
  // The tree is read once and dropped: held in a few large blocks, not one
  // allocation per key, string and container.
  boost::json::value value = boost::json::parse(
      text, ec, boost::json::make_shared_resource<boost::json::monotonic_resource>());
  if (ec) throw JsonFileReaderException(path, JsonFileReaderException::InvalidJson, ec.message());
  return value;
}
