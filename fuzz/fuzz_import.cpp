// The import reader: any text gives commands or none without failing, and
// what it read exports to a text that imports back to the same commands.
#include "configure/transfer/commands_exporter.h"
#include "configure/transfer/commands_importer.h"
#include "fuzz_support.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  install_fuzz_config();
  CommandsList imported;
  // The size is passed along, so a NUL byte in the input does not end the text early.
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  if (!CommandsImporter::parse_commands(text, imported)) {
    // Input that does not parse is a normal result, but the list must then still be empty; a
    // partly filled one aborts the run.
    if (!imported.empty()) {
      std::fprintf(stderr, "a failed import left %zu commands\n", imported.size());
      std::abort();
    }
    return 0;
  }
  const std::string exported = CommandsExporter::export_text(imported);
  CommandsList again;
  if (!CommandsImporter::parse_commands(QString::fromStdString(exported), again)) {
    std::fprintf(stderr, "the export does not import:\n%s\n", exported.c_str());
    std::abort();
  }
  // The counts must match before the loop below, which indexes both lists by the size of the
  // first.
  if (again.size() != imported.size()) {
    std::fprintf(stderr, "%zu commands exported, %zu imported back\n", imported.size(),
                 again.size());
    std::abort();
  }
  for (std::size_t i = 0; i < imported.size(); ++i) {
    if (!imported[i]->equals(*again[i])) {
      std::fprintf(stderr, "command %zu differs after the round trip:\n%s\n", i, exported.c_str());
      std::abort();
    }
  }
  // Both exports are parsed before they are compared, so the check works on JSON values and not on
  // the spacing of the text.
  check_stable(boost::json::parse(exported),
               boost::json::parse(CommandsExporter::export_text(again)));
  return 0;
}
