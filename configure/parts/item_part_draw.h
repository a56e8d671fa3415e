// The painters of the parts row's chips: one class per item-part type, each
// measuring and painting its part's chip (or the palette chip of its type).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>

class ItemPartBase;
class QPainter;

// The four fonts of the chips, made once by the row from its own font.
struct PartDrawFonts {
  explicit PartDrawFonts(const QFont &base);

  QFont title_font;
  QFont label_font;
  QFont value_font;
  QFont italic_font;
  QFontMetrics title_metrics;
  QFontMetrics label_metrics;
  QFontMetrics value_metrics;
  QFontMetrics italic_metrics;
};

enum class SummaryStyle : int { Value = 0, Italic = 1, Highlight = 2, Label = 3, Gap = 4 };

struct SummaryRun {
  QString text;
  SummaryStyle style = SummaryStyle::Value;
};

class ItemPartBaseDraw : public QObject {
  Q_OBJECT

public:
  static constexpr int palette_height = 24;
  static constexpr int part_height = 60;
  static constexpr int band_height = 24;
  static constexpr std::int64_t animation_ms = 200;

  // A part chip.
  explicit ItemPartBaseDraw(std::shared_ptr<ItemPartBase> part);
  // A palette chip.
  ItemPartBaseDraw();

  virtual int part_type() const = 0;
  // The title band's colour in the light scheme.
  virtual QColor background_colour() const = 0;
  virtual QString title() const = 0;
  virtual std::list<SummaryRun> summary() const = 0;

  int width(const PartDrawFonts &fonts) const;
  int height() const { return palette_ ? palette_height : part_height; }
  void draw(QPainter &painter, const PartDrawFonts &fonts, bool selected) const;

  void set_rect(const QRectF &rect);
  void move_to(const QPointF &top_left);
  void set_hovered(bool hovered) { hovered_ = hovered; }
  bool hovered() const { return hovered_; }
  // A palette chip is never greyed.
  void set_greyed(bool greyed);
  bool greyed() const { return greyed_; }

  bool animate_to(const QRectF &target, std::int64_t now);
  bool step_animation(std::int64_t now);
  bool animating() const { return animation_start_ > 0; }
  void slide_in_from_left();

  QRect update_rect() const;
  int target_right() const;

  const std::shared_ptr<ItemPartBase> &part() const { return part_; }
  // The part chip's part is replaced when the row matches it to an equal one.
  void set_part(std::shared_ptr<ItemPartBase> part) { part_ = std::move(part); }
  bool is_palette() const { return palette_; }
  const QRectF &rect() const { return rect_; }

  // The width of one summary run in its font.
  static int run_width(const SummaryRun &run, const PartDrawFonts &fonts);
  // The band colour as painted: the scheme's colour, deepened (light) or
  // lightened (dark) when hovered.
  QColor band_colour() const;
  // v = (0.3 r + 0.6 g + 0.1 b) / 2 + 128, opaque.
  static QColor grey_of(const QColor &colour);

private:
  struct Geometry {
    double cx = 0, cy = 0, w = 0, h = 0;
  };
  static Geometry geometry_of(const QRectF &rect);
  QColor shown(const QColor &colour) const { return greyed_ ? grey_of(colour) : colour; }

  std::shared_ptr<ItemPartBase> part_;
  QRectF rect_{0, 0, 100, 24};
  bool hovered_ = false;
  bool palette_ = false;
  std::int64_t animation_start_ = 0;
  Geometry from_;
  Geometry to_;
  bool greyed_ = false;
};

// Unique pointers: the row turns them into shared ones.
std::unique_ptr<ItemPartBaseDraw> create_part_draw_for_part(std::shared_ptr<ItemPartBase> part);
std::unique_ptr<ItemPartBaseDraw> create_part_draw_for_type(int type);

class TextPartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class NamePartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class PathPartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class SizePartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class DatePartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class PropertyPartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class AutoNumberPartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

class ChecksumPartDraw final : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
  std::list<SummaryRun> summary() const override;
};

// The common summary of the two folder-contents chips.
class FolderContentsPartDraw : public ItemPartBaseDraw {
  Q_OBJECT

public:
  using ItemPartBaseDraw::ItemPartBaseDraw;
  std::list<SummaryRun> summary() const override;
};

class FolderFilesPartDraw final : public FolderContentsPartDraw {
  Q_OBJECT

public:
  using FolderContentsPartDraw::FolderContentsPartDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
};

class FolderSubfoldersPartDraw final : public FolderContentsPartDraw {
  Q_OBJECT

public:
  using FolderContentsPartDraw::FolderContentsPartDraw;
  int part_type() const override;
  QColor background_colour() const override;
  QString title() const override;
};
