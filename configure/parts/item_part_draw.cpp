/*
 * Measures, paints and animates the chips that stand for item parts. The two factory functions at
 * the end choose a subclass by part type; the subclass supplies title, band colour and summary
 * runs, and the base class turns these into a width and a painting. A chip made for a part shows
 * its title band and summary, while one made from a type alone is a palette entry with only a
 * title. Its owner places a chip at once with set_rect() or move_to(), or starts animate_to() and
 * calls step_animation() with the current time until it returns false.
 */
#include "configure/parts/item_part_draw.h"

#include "configure/app/qt_text.h"
#include "configure/widgets/palette.h"
#include "configure/widgets/whitespace_text.h"
#include "core/item_part.h"
#include "core/item_part_auto_number.h"
#include "core/item_part_checksum.h"
#include "core/item_part_folder_contents.h"
#include "core/item_part_path.h"
#include "core/item_part_property.h"
#include "core/item_part_size_date.h"
#include "core/item_part_text.h"
#include "core/shell_property.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

QFont with_point_size(QFont font, int points) {
  font.setPointSize(points);
  return font;
}

QFont with_weight(QFont font) {
  font.setWeight(QFont::Bold);
  return font;
}

QFont with_italic(QFont font) {
  font.setItalic(true);
  return font;
}

// The text of a table row by value, or an empty text outside the table.
template <std::size_t N>
QString pick(const char *const (&texts)[N], int value, const char *context) {
  // A value the table does not know gives an empty text instead of reading past the end, and the
  // callers treat that as nothing to show.
  if (value < 0 || value >= static_cast<int>(N)) return {};
  return QCoreApplication::translate(context, texts[value]);
}

// Null both for a palette entry, which has no part, and for a part of another class. The summaries
// answer null with an empty list.
template <class Part> const Part *part_as(const ItemPartBaseDraw &draw) {
  return dynamic_cast<const Part *>(draw.part().get());
}

const int text_left = 5;
const int summary_top = 26;
const int summary_height = 26;

} // namespace

// The metrics are built from the fonts in this same list. Members are initialized in the order of
// their declaration, so the fonts have to be declared before the metrics. The title keeps the base
// size; the other fonts are set to 10 points.
PartDrawFonts::PartDrawFonts(const QFont &base)
    : title_font(with_weight(base)), label_font(with_point_size(base, 10)),
      value_font(with_weight(with_point_size(base, 10))),
      italic_font(with_italic(with_point_size(base, 10))), title_metrics(title_font),
      label_metrics(label_font), value_metrics(value_font), italic_metrics(italic_font) {}

ItemPartBaseDraw::ItemPartBaseDraw(std::shared_ptr<ItemPartBase> part) : part_(std::move(part)) {}

// Having no part is what makes a palette entry; the other constructor leaves palette_ alone.
ItemPartBaseDraw::ItemPartBaseDraw() : palette_(true) {}

// Used for both measuring and painting, so that the painted runs fit the width the chip was given.
// A boxed text 30 px wide takes 42 px, a label of the same width 32 px. An empty value or
// highlight shrinks to 2 px, and a gap without text is 12 px wide.
int ItemPartBaseDraw::run_width(const SummaryRun &run, const PartDrawFonts &fonts) {
  switch (run.style) {
  case SummaryStyle::Value:
    return run.text.isEmpty() ? 2 : fonts.value_metrics.boundingRect(run.text).width() + 12;
  case SummaryStyle::Italic:
    return fonts.italic_metrics.boundingRect(run.text).width() + 2;
  case SummaryStyle::Highlight:
    return run.text.isEmpty() ? 2 : fonts.label_metrics.boundingRect(run.text).width() + 12;
  case SummaryStyle::Label:
    return fonts.label_metrics.boundingRect(run.text).width() + 2;
  case SummaryStyle::Gap:
    return fonts.label_metrics.boundingRect(run.text).width() + 12;
  }
  return 0;
}

// The wider of title and summary decides. With a title of 40 px and runs of 32 and 42 px the chip
// is 74 + 15 = 89 px wide. A palette entry has no summary, but its "+ " prefix must be counted
// because draw() paints it.
int ItemPartBaseDraw::width(const PartDrawFonts &fonts) const {
  if (palette_)
    return fonts.title_metrics.boundingRect(QStringLiteral("+ ") + title()).width() + 15;
  int runs = 0;
  for (const SummaryRun &run : summary())
    runs += run_width(run, fonts);
  return std::max(fonts.title_metrics.boundingRect(title()).width(), runs) + 15;
}

// Weights the channels into one brightness and squeezes it into the upper half of the range: black
// becomes 128 and white 255. The result is always opaque, whatever the alpha of the input.
QColor ItemPartBaseDraw::grey_of(const QColor &colour) {
  const int v =
      static_cast<int>(0.3 * colour.red() + 0.6 * colour.green() + 0.1 * colour.blue()) / 2 + 128;
  return QColor(v, v, v, 255);
}

QColor ItemPartBaseDraw::band_colour() const {
  QColor band = part_color_for_scheme(background_colour());
  if (!hovered_) return band;
  if (is_dark_mode()) {
    // The light scheme's deepening would turn every dark band black and hide
    // its text: a dark band is lightened instead.
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    band.getHslF(&hue, &saturation, &lightness, &alpha);
    // Lightness is capped at 1, the upper limit fromHslF() accepts.
    return QColor::fromHslF(hue, saturation, std::min(1.0f, lightness + 0.12f), alpha);
  }
  // Triples each channel's distance from 255, which strengthens a pale tint: 255 stays 255, 246
  // becomes 228 and 232 becomes 186. From 170 downwards the result would be 0 or less, so it is
  // held at 0.
  const auto deepen = [](int c) { return c > 170 ? 3 * c - 510 : 0; };
  return QColor(deepen(band.red()), deepen(band.green()), deepen(band.blue()), band.alpha());
}

// Paints from back to front: fill, border, title, then the summary runs. The painter gets its font
// back at the end, but its pen and brush stay as last set here and antialiasing is left off.
void ItemPartBaseDraw::draw(QPainter &painter, const PartDrawFonts &fonts, bool selected) const {
  const QRectF r = rect_;
  const QColor band = shown(band_colour());
  if (palette_) {
    painter.fillRect(r, band);
  } else {
    painter.fillRect(QRectF(r.x(), r.y(), r.width(), band_height), band);
    painter.fillRect(QRectF(r.x(), r.y() + band_height, r.width(), r.height() - band_height),
                     shown(part_body_color()));
  }

  QPen border;
  // A greyed chip never gets the blue selection border, even when it is selected.
  if (selected && !greyed_) {
    border = QPen(QColor(Qt::blue), 2, Qt::SolidLine);
  } else {
    border = QPen(shown(part_border_color()), 1, palette_ ? Qt::DashLine : Qt::SolidLine);
  }
  painter.setPen(border);
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A stroke is centred on its path, so the half-pixel inset puts a 1-px border exactly on the
  // outermost pixels of a chip at whole coordinates. The 2-px selection border reaches half a
  // pixel beyond the rectangle, which update_rect() allows for.
  painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  painter.setRenderHint(QPainter::Antialiasing, false);

  const QFont saved = painter.font();
  const QPen text_pen(shown(part_text_color()));
  painter.setFont(fonts.title_font);
  painter.setPen(text_pen);
  painter.drawText(QRectF(r.x() + text_left, r.y() + 5, r.width(), r.height()),
                   Qt::AlignLeft | Qt::AlignTop,
                   palette_ ? QStringLiteral("+ ") + title() : title());

  if (!palette_) {
    double left = r.x() + text_left;
    const double top = r.y() + summary_top;
    for (const SummaryRun &run : summary()) {
      const int w = run_width(run, fonts);
      // An empty text gets no box; otherwise its 2-px run would show as a thin coloured stripe.
      const bool boxed = !run.text.isEmpty() &&
                         (run.style == SummaryStyle::Value || run.style == SummaryStyle::Highlight);
      if (boxed) {
        const QColor box = run.style == SummaryStyle::Value ? part_value_background_color()
                                                            : part_highlight_background_color();
        painter.fillRect(QRectF(left, top, w, summary_height), shown(box));
      }
      switch (run.style) {
      case SummaryStyle::Value:
        painter.setFont(fonts.value_font);
        break;
      case SummaryStyle::Italic:
        painter.setFont(fonts.italic_font);
        break;
      // Highlight, Label and Gap share the label font, the same one run_width() measures them
      // with.
      default:
        painter.setFont(fonts.label_font);
        break;
      }
      painter.setPen(text_pen);
      // Centred in its run, so a boxed text has its 6-px margin on both sides.
      painter.drawText(QRectF(left, top, w, summary_height), Qt::AlignCenter, run.text);
      // Advancing by the measured width places the runs side by side without overlap.
      left += w;
    }
  }
  painter.setFont(saved);
}

// Placing a chip directly cancels a running animation; otherwise the next step would pull it back
// onto the old path.
void ItemPartBaseDraw::set_rect(const QRectF &rect) {
  rect_ = rect;
  animation_start_ = 0;
}

void ItemPartBaseDraw::move_to(const QPointF &top_left) {
  rect_.moveTopLeft(top_left);
  animation_start_ = 0;
}

void ItemPartBaseDraw::set_greyed(bool greyed) {
  // Palette entries ignore the call and so keep their normal look.
  if (!palette_) greyed_ = greyed;
}

// Animations work with centre and size instead of corners, so a chip that changes its width grows
// or shrinks evenly around its moving centre.
ItemPartBaseDraw::Geometry ItemPartBaseDraw::geometry_of(const QRectF &rect) {
  return {rect.center().x(), rect.center().y(), rect.width(), rect.height()};
}

// Returns whether an animation was started. It begins at the rectangle shown now, even in the
// middle of an earlier animation, so the chip does not jump. The time must be above 0, because an
// animation_start_ of 0 means that nothing is running.
bool ItemPartBaseDraw::animate_to(const QRectF &target, std::int64_t now) {
  // QPointF and QSizeF compare fuzzily.
  if (target.topLeft() == rect_.topLeft() && target.size() == rect_.size()) return false;
  from_ = geometry_of(rect_);
  to_ = geometry_of(target);
  animation_start_ = now;
  return true;
}

// Returns true while more steps are needed. The final step returns false although it still moves
// the chip to its target, so a repaint is needed after that call as well.
bool ItemPartBaseDraw::step_animation(std::int64_t now) {
  if (animation_start_ <= 0) return false;
  // The cast to unsigned turns a clock that went backwards into a huge elapsed time, which ends
  // the animation at the target instead of running it in reverse.
  const auto elapsed = static_cast<std::uint64_t>(now - animation_start_);
  if (elapsed > animation_ms - 1) {
    // The end position is computed from the target itself, so no rounding from the intermediate
    // steps remains.
    rect_ = QRectF(to_.cx - to_.w / 2, to_.cy - to_.h / 2, to_.w, to_.h);
    animation_start_ = 0;
    return false;
  }
  const double x = static_cast<double>(elapsed) / animation_ms;
  // An S-curve that starts and ends slowly: a quarter of the time gives 0.1 of the way, half gives
  // 0.5 and three quarters give 0.9. The divisor cannot be 0, since x and 1 - x are never both 0.
  const double k = x * x / (x * x + (1 - x) * (1 - x));
  const double cx = from_.cx + (to_.cx - from_.cx) * k;
  const double cy = from_.cy + (to_.cy - from_.cy) * k;
  // Width and height are rounded to whole pixels on the way, while the centre keeps its fraction
  // for an even movement.
  const double w = std::round(from_.w + (to_.w - from_.w) * k);
  const double h = std::round(from_.h + (to_.h - from_.h) * k);
  rect_ = QRectF(cx - w / 2, cy - h / 2, w, h);
  return true;
}

// Has to follow animate_to(), whose target it reads. Only the horizontal start changes: for a
// target 80 px wide the centre starts at 40, so the left edge is at x = 0, with the height and row
// already those of the target.
void ItemPartBaseDraw::slide_in_from_left() {
  from_ = to_;
  from_.cx = to_.w / 2;
  // A new chip stands at the start of its slide at once: until the first
  // step it would otherwise be painted where it was made, over the palette.
  rect_ = QRectF(from_.cx - from_.w / 2, from_.cy - from_.h / 2, from_.w, from_.h);
}

// Rounds outwards to whole pixels and adds 2 px on each side, so that the border and its
// antialiased edge are repainted too.
QRect ItemPartBaseDraw::update_rect() const {
  return rect_.toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Gives the right edge where the chip will come to rest, not where it is at the moment. A target
// centred at 100 with a width of 40 gives 100 - 20 + 40 = 120.
int ItemPartBaseDraw::target_right() const {
  if (animation_start_ > 0) return static_cast<int>(to_.cx - to_.w / 2 + to_.w);
  return static_cast<int>(rect_.left() + rect_.width());
}

// The chips. Texts are translated in each painter's own class context.

int TextPartDraw::part_type() const {
  return ItemPartBase::Text;
}
QColor TextPartDraw::background_colour() const {
  return QColor("#e4f6fc");
}
QString TextPartDraw::title() const {
  return tr("Text");
}
std::list<SummaryRun> TextPartDraw::summary() const {
  const auto *text = part_as<ItemPartText>(*this);
  if (!text) return {};
  // Spaces and similar characters would be lost inside the box, so the text is converted to show
  // them.
  return {{make_whitespace_visible(text->text()), SummaryStyle::Value}};
}

int NamePartDraw::part_type() const {
  return ItemPartBase::Name;
}
QColor NamePartDraw::background_colour() const {
  return QColor("#fff6e8");
}
QString NamePartDraw::title() const {
  return tr("Name");
}
std::list<SummaryRun> NamePartDraw::summary() const {
  const auto *name = part_as<ItemPartName>(*this);
  if (!name) return {};
  // The entries follow the order of the name types. QT_TR_NOOP only marks them for translation;
  // pick() translates them, and the context it is given must be this class's name for the lookup
  // to succeed. A type beyond the table leaves an empty run without a box.
  static const char *const texts[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Name (No Ext.)"),
                                      QT_TR_NOOP("Extension")};
  return {{pick(texts, name->name_type(), "NamePartDraw"), SummaryStyle::Highlight}};
}

int PathPartDraw::part_type() const {
  return ItemPartBase::Path;
}
QColor PathPartDraw::background_colour() const {
  return QColor("#fffde5");
}
QString PathPartDraw::title() const {
  static const char *const texts[] = {
      QT_TR_NOOP("Path"),       QT_TR_NOOP("Path to Parent"),    QT_TR_NOOP("Path Without Drive"),
      QT_TR_NOOP("Path Drive"), QT_TR_NOOP("Path Drive Letter"), QT_TR_NOOP("Link Target")};
  const auto *path = part_as<ItemPartPath>(*this);
  const QString text = path ? pick(texts, path->path_type(), "PathPartDraw") : QString();
  // A palette entry has no part and therefore no path type, so it falls back to the general title,
  // as does a type outside the table.
  return text.isEmpty() ? tr("Path") : text;
}
std::list<SummaryRun> PathPartDraw::summary() const {
  const auto *path = part_as<ItemPartPath>(*this);
  // A drive letter alone contains no separator, so the chip shows only its title.
  if (!path || path->path_type() == ItemPartPath::DriveLetterOnly) return {};
  return {{tr("Sep.:"), SummaryStyle::Label},
          {to_qstring(path->separator_text()), SummaryStyle::Value}};
}

int SizePartDraw::part_type() const {
  return ItemPartBase::Size;
}
QColor SizePartDraw::background_colour() const {
  return QColor("#fee4e4");
}
QString SizePartDraw::title() const {
  return tr("File Size");
}
std::list<SummaryRun> SizePartDraw::summary() const {
  const auto *size = part_as<ItemPartSize>(*this);
  if (!size) return {};
  static const char *const texts[] = {QT_TR_NOOP("Bytes"), QT_TR_NOOP("KB"), QT_TR_NOOP("MB"),
                                      QT_TR_NOOP("GB"),    QT_TR_NOOP("TB"), QT_TR_NOOP("Auto")};
  // The table is indexed by the stored format, so its entries must stay in the order of the format
  // values.
  return {{pick(texts, size->size_format(), "SizePartDraw"), SummaryStyle::Highlight}};
}

int DatePartDraw::part_type() const {
  return ItemPartBase::Date;
}
QColor DatePartDraw::background_colour() const {
  return QColor("#f9dbfb");
}
QString DatePartDraw::title() const {
  static const char *const texts[] = {QT_TR_NOOP("Modified Date"), QT_TR_NOOP("Created Date"),
                                      QT_TR_NOOP("Accessed Date")};
  const auto *date = part_as<ItemPartDate>(*this);
  const QString text = date ? pick(texts, date->date_type(), "DatePartDraw") : QString();
  // With a part the title names which date is used; the palette entry shows just the general word.
  return text.isEmpty() ? tr("Date") : text;
}
std::list<SummaryRun> DatePartDraw::summary() const {
  const auto *date = part_as<ItemPartDate>(*this);
  if (!date) return {};
  // Indexed by the stored date format. Inserting an entry anywhere but at the end would shift the
  // labels of all formats after it.
  static const char *const texts[] = {QT_TR_NOOP("Short Date"),
                                      QT_TR_NOOP("Long Date"),
                                      QT_TR_NOOP("Short Date & Time"),
                                      QT_TR_NOOP("Long Date & Time"),
                                      QT_TR_NOOP("YYYY-MM-DD HH:MM:SS"),
                                      QT_TR_NOOP("YYYY-MM-DD_HH-MM-SS"),
                                      QT_TR_NOOP("Year YYYY"),
                                      QT_TR_NOOP("Year YY"),
                                      QT_TR_NOOP("Month"),
                                      QT_TR_NOOP("Month Abr."),
                                      QT_TR_NOOP("Month MM"),
                                      QT_TR_NOOP("Date DD"),
                                      QT_TR_NOOP("Day"),
                                      QT_TR_NOOP("Day Abr."),
                                      QT_TR_NOOP("Day 0-6"),
                                      QT_TR_NOOP("Day 1-7"),
                                      QT_TR_NOOP("Hour (24)"),
                                      QT_TR_NOOP("Hour (12)"),
                                      QT_TR_NOOP("Minutes MM"),
                                      QT_TR_NOOP("Seconds SS"),
                                      QT_TR_NOOP("AM/PM")};
  return {{pick(texts, date->date_format(), "DatePartDraw"), SummaryStyle::Highlight}};
}

int PropertyPartDraw::part_type() const {
  return ItemPartBase::Property;
}
QColor PropertyPartDraw::background_colour() const {
  return QColor("#ece7ff");
}
QString PropertyPartDraw::title() const {
  return tr("File Property");
}
std::list<SummaryRun> PropertyPartDraw::summary() const {
  const auto *property = part_as<ItemPartProperty>(*this);
  if (!property) return {};
  const std::u16string &name = property->property_name();
  // Without a chosen property the lookup of a display name is skipped and the run stays empty.
  return {{name.empty() ? QString() : to_qstring(property_display_name(name)),
           SummaryStyle::Highlight}};
}

int AutoNumberPartDraw::part_type() const {
  return ItemPartBase::AutoNumber;
}
QColor AutoNumberPartDraw::background_colour() const {
  return QColor("#f2fcdf");
}
QString AutoNumberPartDraw::title() const {
  return tr("Auto Number");
}
std::list<SummaryRun> AutoNumberPartDraw::summary() const {
  const auto *number = part_as<ItemPartAutoNumber>(*this);
  if (!number) return {};
  // The numbers of the first two items; the sum wraps as the run's counter does.
  return {{tr("%1, %2, ...")
               .arg(to_qstring(number->format_number(number->start())),
                    to_qstring(number->format_number(number->start() + number->step()))),
           SummaryStyle::Italic}};
}

int ChecksumPartDraw::part_type() const {
  return ItemPartBase::Checksum;
}
QColor ChecksumPartDraw::background_colour() const {
  return QColor("#e4e4fe");
}
QString ChecksumPartDraw::title() const {
  return tr("Checksum");
}
std::list<SummaryRun> ChecksumPartDraw::summary() const {
  const auto *checksum = part_as<ItemPartChecksum>(*this);
  if (!checksum) return {};
  return {{to_qstring(ItemPartChecksum::display_name(checksum->checksum_type())),
           SummaryStyle::Highlight}};
}

// Shared by the files and subfolders chips. The runs read from left to right as start text, gap,
// indent text, kind of contents, gap, end text. Each optional text is left out when empty,
// together with its gap, so a part without any of them shows a single highlighted run.
std::list<SummaryRun> FolderContentsPartDraw::summary() const {
  const auto *contents = part_as<ItemPartFolderContents>(*this);
  if (!contents) return {};
  std::list<SummaryRun> runs;
  if (!contents->start_text().empty()) {
    runs.push_back({make_whitespace_visible(contents->start_text()), SummaryStyle::Value});
    runs.push_back({QString(), SummaryStyle::Gap});
  }
  // No gap follows the indent, so its box touches the label, just as the indent directly precedes
  // an entry.
  if (!contents->indent_text().empty())
    runs.push_back({make_whitespace_visible(contents->indent_text()), SummaryStyle::Value});
  static const char *const texts[] = {QT_TR_NOOP("Files..."), QT_TR_NOOP("Subfolders...")};
  runs.push_back(
      {pick(texts, contents->contents_type(), "FolderContentsPartDraw"), SummaryStyle::Highlight});
  if (!contents->end_text().empty()) {
    runs.push_back({QString(), SummaryStyle::Gap});
    runs.push_back({make_whitespace_visible(contents->end_text()), SummaryStyle::Value});
  }
  return runs;
}

int FolderFilesPartDraw::part_type() const {
  return ItemPartBase::FolderFiles;
}
QColor FolderFilesPartDraw::background_colour() const {
  return QColor("#f7e7b8");
}
QString FolderFilesPartDraw::title() const {
  return tr("Files");
}

int FolderSubfoldersPartDraw::part_type() const {
  return ItemPartBase::FolderSubfolders;
}
QColor FolderSubfoldersPartDraw::background_colour() const {
  return QColor("#f7d4b8");
}
QString FolderSubfoldersPartDraw::title() const {
  return tr("Subfolders");
}

namespace {

// One switch serves both factories: with a part as argument it builds a chip for that part, and
// with no argument it uses the default constructor, which makes a palette entry. Text and every
// unknown type end in the default branch, so the result is never null.
template <class... Args> std::unique_ptr<ItemPartBaseDraw> make_draw(int type, Args &&...args) {
  switch (type) {
  case ItemPartBase::Name:
    return std::make_unique<NamePartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::Path:
    return std::make_unique<PathPartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::Size:
    return std::make_unique<SizePartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::Date:
    return std::make_unique<DatePartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::Property:
    return std::make_unique<PropertyPartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::AutoNumber:
    return std::make_unique<AutoNumberPartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::FolderFiles:
    return std::make_unique<FolderFilesPartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::FolderSubfolders:
    return std::make_unique<FolderSubfoldersPartDraw>(std::forward<Args>(args)...);
  case ItemPartBase::Checksum:
    return std::make_unique<ChecksumPartDraw>(std::forward<Args>(args)...);
  default:
    return std::make_unique<TextPartDraw>(std::forward<Args>(args)...);
  }
}

} // namespace

std::unique_ptr<ItemPartBaseDraw> create_part_draw_for_part(std::shared_ptr<ItemPartBase> part) {
  // The type is read in a statement of its own before the pointer is moved away; afterwards part
  // would be empty. A null part gives a text chip with an empty summary.
  const int type = part ? part->type() : ItemPartBase::Text;
  return make_draw(type, std::move(part));
}

std::unique_ptr<ItemPartBaseDraw> create_part_draw_for_type(int type) {
  return make_draw(type);
}
