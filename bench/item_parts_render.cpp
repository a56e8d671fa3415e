// Times the item parts over trees held in memory: item-parts-render [FILES] [LEVELS]
// Renders FILES files with a typical part list (name, path, size, auto-number and texts),
// then a subfolders listing of a chain of LEVELS folders with the nesting at its bound.
// Prints items per second for the first and the seconds taken for the second. Build it
// against a native build's libraries:
//   g++ -std=c++20 -O2 -I. bench/item_parts_render.cpp BUILD/core/libpelorin_core.a
//       BUILD/third_party/libpelorin_json.a -lcrypto -pthread -o item-parts-render
#include "commands/no_abort_pelorin_runner.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_size_date.h"
#include "core/item_part_text.h"
#include "core/items.h"
#include "core/tests/item_part_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int levels = argc > 2 ? std::atoi(argv[2]) : 1024;
  NoAbortPelorinRunner runner;
  // The command's side as the item-part tests stand in for it: folders have
  // their own parts, no filters.
  item_part_test::StubCommand command;

  auto root = std::make_shared<NVItemFolder>(std::u16string());
  auto folder = root->add_folder(u"C:")->add_folder(u"Projects")->add_folder(u"Pelorin Release");
  std::vector<std::unique_ptr<NVItemBase>> items;
  items.reserve(files);
  for (int i = 0; i < files; ++i) {
    const std::string name = "report " + std::to_string(i) + ".txt";
    items.push_back(NVItemBase::create(
        NVItemInfo(std::u16string(name.begin(), name.end()), 0, 0, 0, 1000u * i, 0, false)));
    items.back()->set_parent(folder.get());
  }
  auto path = std::make_shared<ItemPartPath>();
  path->set_separator_text(u"/");
  path->set_case_type(CaseType::TitleCase);
  auto size = std::make_shared<ItemPartSize>();
  size->set_size_format(ItemPartSize::Auto);
  size->set_add_thousands_separator(true);
  auto number = std::make_shared<ItemPartAutoNumber>();
  number->set_add_leading_zeros(true);
  number->set_ndigits(6);
  ItemPartsList parts{number,
                      std::make_shared<ItemPartText>(u" "),
                      std::make_shared<ItemPartName>(),
                      std::make_shared<ItemPartText>(u"\t"),
                      path,
                      std::make_shared<ItemPartText>(u"\t"),
                      size};

  auto start = std::chrono::steady_clock::now();
  GenerateContext context(&command, &runner);
  for (const auto &item : items) {
    for (const auto &part : parts)
      part->generate(context, *item, 0);
    context.append(u"\n");
  }
  const double render_seconds = seconds_since(start);
  std::printf("render: %d items, %.0f items/s, %zu characters\n", files, files / render_seconds,
              context.output.size());

  // A chain of folders made in memory; listing one finds no folder on disk and keeps the
  // children placed here.
  std::shared_ptr<NVItemFolder> top =
      root->find_child(u"C:") ? folder->add_folder(u"deep") : nullptr;
  NVItemFolder *at = top.get();
  for (int i = 0; i < levels; ++i)
    at = at->add_folder(u"d").get();
  auto listing = std::make_shared<ItemPartFolderSubfolders>();
  listing->set_indent_text(u" ");
  listing->set_start_text(u"\n");
  command.folder_parts = ItemPartsList{std::make_shared<ItemPartName>(), listing};
  start = std::chrono::steady_clock::now();
  GenerateContext nested(&command, &runner);
  listing->generate(nested, *top, 0);
  std::printf("listing: %d levels in %.4f s, %zu characters\n", levels, seconds_since(start),
              nested.output.size());
  return 0;
}
