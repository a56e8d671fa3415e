// The gallery of ready-made stored text commands shipped beside the programs.
#pragma once

#include <boost/json.hpp>

#include <memory>
#include <string>
#include <vector>

class PelorinCommand;

struct GalleryCommand {
  std::shared_ptr<PelorinCommand> command;
  std::u16string category;
  std::u16string description;
};

// Reads the gallery file of the installed configuration into the list
// (cleared first). The first bad element fails the whole file with
// JsonFileReaderException; entries read before it stay in the list.
void load_gallery(std::vector<GalleryCommand> &gallery);
// The same for a gallery file's parsed content; the path names the file in errors.
void read_gallery(const boost::json::value &root, const std::u16string &path,
                  std::vector<GalleryCommand> &gallery);
