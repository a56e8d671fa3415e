// The reader of the system's JSON data files and the error every data-file reader raises.
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <exception>
#include <string>

class JsonFileReaderException : public std::exception {
public:
  enum Status : int {
    MissingFile = 0,
    ReadError = 1,
    InvalidJson = 2,
    InvalidData = 3,
  };

  // The message: the path in UTF-8, ": ", the status name and, when the
  // detail is not empty, " (detail)".
  JsonFileReaderException(std::u16string path, int status, std::string detail = {});

  const char *what() const noexcept override { return message_.c_str(); }
  const std::u16string &path() const { return path_; }
  int status() const { return status_; }
  const std::string &detail() const { return detail_; }

  // "Missing File", "Read Error", "Invalid JSON", "Invalid Data" or "Unknown Status".
  static const char *status_name(int status);

private:
  std::u16string path_;
  int status_;
  std::string detail_;
  std::string message_;
};

// Reads and parses a data file (default parse options; a leading UTF-8
// byte-order mark is skipped). Throws JsonFileReaderException with Read Error
// (also for anything that is no regular file) or Invalid JSON; whether the
// file exists is the caller's test.
boost::json::value read_json_file(const std::u16string &path);
// The same, handing back the bytes that were read, for a caller that keeps a
// copy of a file it cannot use.
boost::json::value read_json_file(const std::u16string &path, std::string &content);
// The same for a file that may hold no more than max_size bytes: a larger one
// is a Read Error, found before more than that was read.
boost::json::value read_json_file(const std::u16string &path, std::string &content,
                                  std::uint64_t max_size);

// Runs body; an error of the JSON content (a runtime error, a JSON type
// error) becomes JsonFileReaderException (path, Invalid Data, its text).
// Memory exhaustion passes through unchanged.
template <typename Body> void as_invalid_data(const std::u16string &path, Body &&body) {
  try {
    body();
  } catch (const JsonFileReaderException &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw;
  } catch (const std::exception &error) {
    throw JsonFileReaderException(path, JsonFileReaderException::InvalidData, error.what());
  }
}
