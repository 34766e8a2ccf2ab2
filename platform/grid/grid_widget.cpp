// The grid control's widget: display and edit forwarding only; the workbook does the work.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QHoverEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dialogs/print_dialog.h"
#include "platform/grid/cell_clip.h"
#include "platform/grid/date_cells.h"
#include "platform/grid/grid_printer.h"
#include "platform/grid/grid_table_model.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

namespace {

// The widths of texts in one font, as QFontMetricsF measures them. The numbers shown do not
// fit their cells more often than not (a fetched column's full precision), and each cell then
// tries a dozen roundings: a shaped measure of each, at every paint, cost more than the paint.
// The widths measured last are kept (up to 16384), so a repaint of the same cells measures
// nothing.
class TextWidths {
public:
    void setFont(const QFont& font) {
        if (m_metrics && m_font == font) return;
        m_font = font;
        m_metrics.emplace(font);
        m_widths.clear();
        m_characters.clear();
        m_fitted.clear();
    }
    // The text fit() gives for the number value shown as text in room, kept: a repaint of the
    // same cells tries no rounding again.
    template <class Fit>
    QString fitted(const QString& text, double value, bool general, QChar decimal, int room,
                   Fit&& fit) {
        const Fitting key{text, std::bit_cast<quint64>(value), room, general, decimal};
        if (const auto it = m_fitted.constFind(key); it != m_fitted.constEnd()) return *it;
        if (m_fitted.size() >= kKept) m_fitted.clear();
        QString shown = fit();
        m_fitted.insert(key, shown);
        return shown;
    }
    const QFontMetricsF& metrics() const { return *m_metrics; }
    qreal operator()(const QString& text) {
        if (const auto it = m_widths.constFind(text); it != m_widths.constEnd()) return *it;
        if (m_widths.size() >= kKept) m_widths.clear();
        const qreal width = m_metrics->horizontalAdvance(text);
        m_widths.insert(text, width);
        return width;
    }
    qreal operator()(QChar c) { return advance(c); }
    // True when text is surely wider than room: the sum of its characters' own advances is
    // well past it (kerning moves a pair by a fraction of a character).
    bool surelyWider(const QString& text, qreal room) {
        qreal sum = 0;
        for (const QChar c : text) sum += advance(c);
        return sum > 1.25 * room + 4;
    }

private:
    qreal advance(QChar c) {
        auto it = m_characters.constFind(c);
        if (it == m_characters.constEnd())
            it = m_characters.insert(c, m_metrics->horizontalAdvance(c));
        return *it;
    }
    struct Fitting {
        QString text;
        quint64 value;
        int room;
        bool general;
        QChar decimal;
        bool operator==(const Fitting&) const = default;
    };
    friend size_t qHash(const Fitting& f, size_t seed) {
        return qHashMulti(seed, f.text, f.value, f.room, f.general, f.decimal);
    }
    static constexpr qsizetype kKept = 1 << 14;
    QHash<Fitting, QString> m_fitted;
    QFont m_font;
    std::optional<QFontMetricsF> m_metrics;
    QHash<QString, qreal> m_widths;
    QHash<QChar, qreal> m_characters;
};

QString hashesThatFit(int room, qreal hash) {
    return QString(std::max(1, int(room / std::max<qreal>(1, hash))), QLatin1Char('#'));
}

QString roundedText(double value, int digits, bool exponent, QChar decimal);

// NumberTextThatFits with the widths measured by width(text) (and width(QChar)); surelyWider(text)
// may say a text does not fit without measuring it.
template <class Width, class SurelyWider>
QString numberTextThatFits(double value, const QString& text, bool general, QChar decimal, int room,
                           Width&& width, SurelyWider&& surelyWider) {
    if (width(text) <= room) return text;
    if (!general || !std::isfinite(value)) return hashesThatFit(room, width(QChar(u'#')));
    // The most significant digits that fit; plain decimals before the exponent form at a tie.
    for (int digits = 15; digits >= 1; --digits)
        for (const bool exponent : {false, true}) {
            const QString rounded = roundedText(value, digits, exponent, decimal);
            if (!rounded.isEmpty() && !surelyWider(rounded) && width(rounded) <= room)
                return rounded;
        }
    return hashesThatFit(room, width(QChar(u'#')));
}

// Cell texts laid out as the style lays out a line of an item's text, kept by text, font, width
// and alignment: the shaping of each visible cell's text at every paint was most of a grid's
// paint, and a repaint shows mostly the same texts.
class CellTextLayouts {
public:
    // The layout of text on one line of width, or null when it does not fit that width (the
    // style then elides it).
    const QTextLayout* lineOf(const QString& text, const QFont& font, int width,
                              Qt::Alignment alignment, int dpi) {
        // Glyphs are measured at the screen's resolution.
        if (dpi != m_dpi) {
            m_kept.clear();
            m_dpi = dpi;
        }
        const Key key{text, font, width, int(alignment)};
        if (const auto it = m_kept.constFind(key); it != m_kept.constEnd()) return it->get();
        if (m_kept.size() >= kKept) m_kept.clear();
        auto layout = std::make_shared<QTextLayout>(text, font);
        // Its glyphs are kept, or each draw would shape the text again.
        layout->setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(alignment);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        const bool one = line.isValid();
        if (one) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 0));
        }
        const bool more = one && layout->createLine().isValid();
        layout->endLayout();
        if (!one || more || line.naturalTextWidth() > width) layout.reset();
        m_kept.insert(key, layout);
        return layout.get();
    }

private:
    struct Key {
        QString text;
        QFont font;
        int width;
        int alignment;
        bool operator==(const Key& o) const {
            return width == o.width && alignment == o.alignment && text == o.text && font == o.font;
        }
    };
    friend size_t qHash(const Key& k, size_t seed) {
        return qHashMulti(seed, k.text, k.font, k.width, k.alignment);
    }
    static constexpr qsizetype kKept = 1 << 12;
    QHash<Key, std::shared_ptr<QTextLayout>> m_kept;
    int m_dpi = 0;
};

// Shows the dates and numbers of cells as DateTextThatFits and NumberTextThatFits give them:
// never cut short.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(Workbook* book, QObject* parent) : QStyledItemDelegate(parent), m_book(book) {}

    // As the style draws an item of one line of text, with the line's layout kept.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        constexpr auto kOtherFeatures = QStyleOptionViewItem::WrapText |
                                        QStyleOptionViewItem::HasCheckIndicator |
                                        QStyleOptionViewItem::HasDecoration;
        const bool plain = !(opt.features & kOtherFeatures) && opt.direction == Qt::LeftToRight &&
                           !(opt.state & QStyle::State_Editing) && !opt.text.isEmpty() &&
                           !opt.text.contains(QChar::LineSeparator) &&
                           !opt.text.contains(QLatin1Char('\n'));
        const QTextLayout* layout = nullptr;
        QRect textRect;
        if (plain) {
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            textRect = opt.rect.adjusted(margin, 0, -margin, 0);
            layout = m_layouts.lineOf(opt.text, opt.font, textRect.width(),
                                      QStyle::visualAlignment(opt.direction, opt.displayAlignment),
                                      painter->device() ? painter->device()->logicalDpiY() : 0);
        }
        if (layout == nullptr) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        const int height = int(layout->lineAt(0).height());
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment,
                                                 QSize(textRect.width(), height), textRect);
        layout->draw(painter, QPointF(textRect.x(), placed.top()));
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            const QPalette::ColorGroup cg =
                opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            focus.backgroundColor = opt.palette.color(
                cg, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_book == nullptr || option->text.isEmpty() || option->rect.width() <= 0) return;
        const int32_t row = index.row() + 1, column = index.column() + 1;
        if (m_book->current().kind(row, column) != ValueKind::Number) return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
        const int room = option->rect.width() - 2 * margin;
        m_widths.setFont(option->font);
        const QString& code = m_book->cellStyle(row, column).numberFormat;
        if (isDateFormat(code)) {
            option->text = DateTextThatFits(option->text, room, m_widths.metrics());
            return;
        }
        const bool general =
            code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
        const double value = m_book->current().numberAt(row, column);
        const QChar decimal = m_book->decimalSeparator();
        option->text = m_widths.fitted(option->text, value, general, decimal, room, [&] {
            return numberTextThatFits(
                value, option->text, general, decimal, room, m_widths,
                [this, room](const QString& t) { return m_widths.surelyWider(t, room); });
        });
    }

private:
    Workbook* m_book;
    mutable TextWidths m_widths;
    mutable CellTextLayouts m_layouts;
};

// A heading bar that tells the selected and the touched sections from the selection's ranges.
// Qt's own asks the model for every row of a selected column (every column of a selected row)
// at each paint, which at a million rows costs a tenth of a second per paint. Every cell of the
// grid is selectable, so a column is selected when the ranges over it cover all its rows.
class SelectionHeader final : public QHeaderView {
public:
    explicit SelectionHeader(Qt::Orientation orientation, QWidget* parent = nullptr)
        : QHeaderView(orientation, parent) {
        // As a table view sets up its own headers.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        m_ranges = selectionNow();
        m_painting = true;
        QHeaderView::paintEvent(event);
        m_painting = false;
        m_ranges.clear();
    }

    bool viewportEvent(QEvent* event) override {
        switch (event->type()) {
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
                m_hover = logicalIndexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
                break;
            case QEvent::Leave:
            case QEvent::HoverLeave:
                m_hover = -1;
                break;
            case QEvent::ContextMenu:
                m_pressed = -1;
                break;
            default:
                break;
        }
        return QHeaderView::viewportEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        QHeaderView::mousePressEvent(event);
        // A press on a section's edge resizes it (the header shows the split cursor there).
        const Qt::CursorShape shape = viewport()->cursor().shape();
        if (event->button() == Qt::LeftButton && shape != Qt::SplitHCursor &&
            shape != Qt::SplitVCursor)
            m_pressed = logicalIndexAt(event->position().toPoint());
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_pressed != -1 && (event->buttons() & Qt::LeftButton)) {
            const int at = logicalIndexAt(event->position().toPoint());
            if (at != -1) m_pressed = at;
        }
        QHeaderView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        m_pressed = -1;
        QHeaderView::mouseReleaseEvent(event);
    }

    // As QHeaderView fills it, with the selection read from the ranges.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override {
        if (option == nullptr) return;
        const QList<QItemSelectionRange> now =
            m_painting ? QList<QItemSelectionRange>{} : selectionNow();
        const QList<QItemSelectionRange>& ranges = m_painting ? m_ranges : now;
        QStyle::State state = QStyle::State_None;
        if (window()->isActiveWindow()) state |= QStyle::State_Active;
        if (sectionsClickable()) {
            if (logical == m_hover) state |= QStyle::State_MouseOver;
            if (logical == m_pressed)
                state |= QStyle::State_Sunken;
            else if (highlightSections()) {
                if (touched(ranges, logical)) state |= QStyle::State_On;
                if (whole(ranges, logical)) state |= QStyle::State_Sunken;
            }
        }
        if (isSortIndicatorShown() && sortIndicatorSection() == logical)
            option->sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder
                                        ? QStyleOptionHeader::SortDown
                                        : QStyleOptionHeader::SortUp;
        const Qt::Orientation o = orientation();
        const QAbstractItemModel* m = model();
        const QVariant alignment = m->headerData(logical, o, Qt::TextAlignmentRole);
        option->section = logical;
        option->state |= state;
        option->textAlignment =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
        option->iconAlignment = Qt::AlignVCenter;
        option->text = m->headerData(logical, o, Qt::DisplayRole).toString();
        const QVariant decoration = m->headerData(logical, o, Qt::DecorationRole);
        option->icon = qvariant_cast<QIcon>(decoration);
        if (option->icon.isNull()) option->icon = qvariant_cast<QPixmap>(decoration);
        const QVariant font = m->headerData(logical, o, Qt::FontRole);
        if (font.isValid() && font.canConvert<QFont>())
            option->fontMetrics = QFontMetrics(qvariant_cast<QFont>(font));
        const QVariant foreground = m->headerData(logical, o, Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>())
            option->palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(foreground));
        const QVariant background = m->headerData(logical, o, Qt::BackgroundRole);
        if (background.canConvert<QBrush>()) {
            option->palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(background));
            option->palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(background));
        }
        const int visual = visualIndex(logical);
        const int size = sectionSize(logical), start = sectionPosition(logical);
        const bool first = size > 0 && start == 0;
        const bool last = size > 0 && start + size == length();
        const bool reverse = o == Qt::Horizontal && isRightToLeft();
        if (first && last)
            option->position = QStyleOptionHeader::OnlyOneSection;
        else if (first)
            option->position = reverse ? QStyleOptionHeader::End : QStyleOptionHeader::Beginning;
        else if (last)
            option->position = reverse ? QStyleOptionHeader::Beginning : QStyleOptionHeader::End;
        else
            option->position = QStyleOptionHeader::Middle;
        option->orientation = o;
        const auto selectedAt = [&](int v) {
            const int section = logicalIndex(v);
            return section >= 0 && whole(ranges, section);
        };
        const bool previous = selectedAt(visual - 1), next = selectedAt(visual + 1);
        option->selectedPosition = previous && next ? QStyleOptionHeader::NextAndPreviousAreSelected
                                   : previous       ? QStyleOptionHeader::PreviousIsSelected
                                   : next           ? QStyleOptionHeader::NextIsSelected
                                                    : QStyleOptionHeader::NotAdjacent;
        if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option))
            v2->isSectionDragTarget = false;
    }

private:
    QList<QItemSelectionRange> selectionNow() const {
        const QItemSelectionModel* s = selectionModel();
        if (s == nullptr) return {};
        const QItemSelection selection = s->selection();
        return QList<QItemSelectionRange>(selection.begin(), selection.end());
    }
    // The span of a range across the header, and along it.
    std::pair<int, int> across(const QItemSelectionRange& r) const {
        return orientation() == Qt::Horizontal ? std::pair{r.left(), r.right()}
                                               : std::pair{r.top(), r.bottom()};
    }
    std::pair<int, int> along(const QItemSelectionRange& r) const {
        return orientation() == Qt::Horizontal ? std::pair{r.top(), r.bottom()}
                                               : std::pair{r.left(), r.right()};
    }
    bool over(const QItemSelectionRange& r, int section) const {
        if (!r.isValid() || r.parent() != rootIndex()) return false;
        const auto [from, to] = across(r);
        return from <= section && section <= to;
    }
    bool touched(const QList<QItemSelectionRange>& ranges, int section) const {
        for (const QItemSelectionRange& r : ranges)
            if (over(r, section)) return true;
        return false;
    }
    // Whether the ranges over the section cover every cell of it.
    bool whole(const QList<QItemSelectionRange>& ranges, int section) const {
        const int cells = orientation() == Qt::Horizontal ? model()->rowCount(rootIndex())
                                                          : model()->columnCount(rootIndex());
        if (cells <= 0) return false;
        std::vector<std::pair<int, int>> spans;
        for (const QItemSelectionRange& r : ranges)
            if (over(r, section)) spans.push_back(along(r));
        std::sort(spans.begin(), spans.end());
        int covered = 0;  // cells 0..covered-1 are selected
        for (const auto& [from, to] : spans) {
            if (from > covered) return false;
            covered = std::max(covered, to + 1);
        }
        return covered >= cells;
    }

    QList<QItemSelectionRange> m_ranges;  // the selection while a paint lasts
    bool m_painting = false;
    int m_hover = -1, m_pressed = -1;
};

// Puts the heading bars that answer from the selection's ranges on a view.
void useSelectionHeaders(QTableView* view) {
    view->setHorizontalHeader(new SelectionHeader(Qt::Horizontal, view));
    view->setVerticalHeader(new SelectionHeader(Qt::Vertical, view));
}

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// Host key codes are the classic virtual-key numbers.
int hostKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_F1:
            return 112;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        default:
            if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
            if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
            if (qtKey >= Qt::Key_F2 && qtKey <= Qt::Key_F12) return 113 + (qtKey - Qt::Key_F2);
            return qtKey & 0xFFFF;
    }
}

// The value to `digits` significant digits, without the zeros that end a fraction: in exponent
// form as the general format writes it ("1.2E+14", "1E-05"), or in plain decimals (empty
// where that would cut whole digits).
QString roundedText(double value, int digits, bool exponent, QChar decimal) {
    QString text;
    if (exponent) {
        text = QString::number(value, 'e', digits - 1);
        const qsizetype e = text.indexOf(u'e');
        QString mantissa = text.left(e);
        if (mantissa.contains(u'.')) {
            while (mantissa.endsWith(u'0')) mantissa.chop(1);
            if (mantissa.endsWith(u'.')) mantissa.chop(1);
        }
        text = mantissa + u'E' + text.mid(e + 1);
    } else {
        const int magnitude = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        const int decimals = digits - 1 - magnitude;
        if (decimals < 0 || decimals > 340) return QString();
        text = QString::number(value, 'f', decimals);
        if (text.contains(u'.')) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
    }
    if (decimal != u'.') text.replace(u'.', decimal);
    return text;
}

}  // namespace

QString NumberTextThatFits(double value, const QString& text, bool general, QChar decimal, int room,
                           const QFontMetricsF& metrics) {
    return numberTextThatFits(
        value, text, general, decimal, room,
        [&metrics](const auto& t) { return metrics.horizontalAdvance(t); },
        [](const QString&) { return false; });
}

QString DateTextThatFits(const QString& text, int room, const QFontMetricsF& metrics) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    return hashesThatFit(room, metrics.horizontalAdvance(QLatin1Char('#')));
}

GridTableView::GridTableView(QWidget* parent) : QTableView(parent) {}

void GridTableView::keyPressEvent(QKeyEvent* event) {
    // The keys scroll to the cell they move to, also after a press whose release went elsewhere.
    if (!clickScrolls && QApplication::mouseButtons() == Qt::NoButton) setAutoScroll(true);
    int key = hostKeyCode(event->key());
    if (keyDown) keyDown(key, shiftState(event->modifiers()));
    if (key == 0) {
        event->accept();
        return;
    }
    if (keyTyped && !event->text().isEmpty() && event->text()[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        int typed = event->text()[0].unicode();
        keyTyped(typed);
        if (typed == 0) {
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != EditingState) {
        if (enterMovesDown) {
            const QModelIndex next =
                model()->index(std::min(currentIndex().row() + 1, model()->rowCount() - 1),
                               currentIndex().column());
            // Within a selection of several cells Enter moves the active cell and keeps the
            // selection, so a selection can be confirmed with Enter.
            if (selectionModel()->selectedIndexes().size() > 1) {
                selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
            } else {
                setCurrentIndex(next);
            }
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Clearing is the host's command; the grid never clears on its own.
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
        state() != EditingState) {
        goToCorner(event->key() == Qt::Key_End);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridTableView::goToCorner(bool lastUsed) {
    // The view's own Ctrl+Home and Ctrl+End move only the focus frame, to the sheet's far
    // corner; a spreadsheet selects A1, or the last used cell, and shows it.
    int row = 0, column = 0;
    if (lastUsed) {
        auto* grid = qobject_cast<GridTableModel*>(model());
        const Workbook* book = grid ? grid->workbook() : nullptr;
        if (book) {
            row = book->lastUsedRow() - 1;
            column = book->lastUsedColumn() - 1;
        }
        // A dialog's grid shows fewer rows and columns than the sheet holds.
        row = std::max(0, std::min(row, model()->rowCount() - 1));
        column = std::max(0, std::min(column, model()->columnCount() - 1));
    }
    const QModelIndex target = model()->index(row, column);
    if (!target.isValid()) return;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void GridTableView::keyReleaseEvent(QKeyEvent* event) {
    int key = hostKeyCode(event->key());
    if (keyUp) keyUp(key, shiftState(event->modifiers()));
    if (key == 0) {
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void GridTableView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // The view scrolls a cell it makes current into view, and a drag near the edge on: both
    // wait until the button is up.
    if (!clickScrolls) setAutoScroll(false);
    QTableView::mousePressEvent(event);
}

void GridTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (!clickScrolls && event->buttons() == Qt::NoButton) setAutoScroll(true);
}

void GridTableView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void GridTableView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit gotFocus();
}

void GridTableView::commitEditor() {
    if (state() != EditingState) return;
    QWidget* editor = QApplication::focusWidget();
    // The editor may have lost the focus to the host (a button that commits the grid first).
    if (!editor || !viewport()->isAncestorOf(editor)) {
        editor = nullptr;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden()) editor = w;
    }
    if (!editor) return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter ends an edit by moving down, as in a spreadsheet.
    if (hint == QAbstractItemDelegate::SubmitModelCache && enterMovesDown)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::NoHint && enterMovesDown && currentIndex().isValid()) {
        const QModelIndex next = model()->index(
            std::min(currentIndex().row() + 1, model()->rowCount() - 1), currentIndex().column());
        setCurrentIndex(next);
    }
}

GridWidget::GridWidget(Workbook* book, QWidget* parent) : QWidget(parent), m_book(book) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_table = new GridTableView(this);
    useSelectionHeaders(m_table);
    m_model = new GridTableModel(book, this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new CellDelegate(book, m_table));
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setMinimumWidth(48);
    m_table->setWordWrap(false);
    m_table->setCornerButtonEnabled(true);
    m_baseFont = m_table->font();
    layout->addWidget(m_table, 1);
    // The keyboard given to the grid goes to its table, where the keys are handled.
    setFocusProxy(m_table);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    layout->addWidget(m_tabs);

    book->setTextMeasure([this](const QString& text, const CellStyle& style) {
        QFont font = m_table->font();
        if (!style.fontName.isEmpty()) font.setFamily(style.fontName);
        if (style.fontSize > 0) font.setPointSizeF(style.fontSize);
        font.setBold(style.bold);
        return QFontMetrics(font).horizontalAdvance(text);
    });

    connect(m_table, &GridTableView::rightClicked, this, &GridWidget::rightClicked);
    connect(m_table, &GridTableView::gotFocus, this, &GridWidget::gotFocus);
    connect(book, &Workbook::userEditStarting, this, &GridWidget::cellEdited);
    connect(book, &Workbook::modified, this, [this] { m_cut.reset(); });
    connect(book, &Workbook::activeCellChanged, this, &GridWidget::activeCellChanged);
    connect(book, &Workbook::selectionChanged, this, &GridWidget::syncSelectionFromBook);
    connect(book, &Workbook::layoutChanged, this, [this](int) { applyLayout(); });
    connect(book, &Workbook::sheetsChanged, this, [this] {
        rebuildTabs();
        applyLayout();
        syncSelectionFromBook();
    });
    connect(book, &Workbook::currentSheetChanged, this, [this](int) {
        rebuildTabs();
        applyLayout();
        syncSelectionFromBook();
    });
    // A workbook read from a file opens at its top left corner: scrolled only as far as its
    // saved active cell, the view would hide the first columns.
    connect(book, &Workbook::contentsReplaced, this, [this] {
        m_table->horizontalScrollBar()->setValue(0);
        m_table->verticalScrollBar()->setValue(0);
    });
    // The rows shown grow as the user nears their end: by the scroll bar, the keys or a click.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int bottom = m_table->rowAt(m_table->viewport()->height() - 1);
        m_model->showRow(bottom >= 0 ? bottom + 1 : m_model->rowCount());
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) m_model->showRow(current.row() + 1);
            });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridWidget::syncSelectionToBook);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridWidget::syncSelectionToBook);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_syncing && m_book && index >= 0) m_book->setCurrentSheet(index + 1);
    });
    // The model is reset on sheet changes, which drops the view's selection model state.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridWidget::syncSelectionFromBook);
    rebuildTabs();
    applyLayout();
    syncSelectionFromBook();
}

GridWidget::~GridWidget() {
    // QWidget's destructor deletes the table after this part of the object is gone; its
    // headers and scroll bars still signal and its viewport still sends events as they go.
    if (m_table) m_table->viewport()->removeEventFilter(this);
    for (QTableView* pane : {m_frozenRows, m_frozenColumns, m_frozenCorner})
        if (pane != nullptr) pane->viewport()->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void GridWidget::rebuildTabs() {
    if (!m_book) return;
    m_syncing = true;
    while (m_tabs->count() > m_book->sheetCount()) m_tabs->removeTab(m_tabs->count() - 1);
    for (int s = 1; s <= m_book->sheetCount(); ++s) {
        // A tab takes "&" as the mark of its shortcut letter: "&&" shows the character.
        QString text = m_book->sheetName(s);
        text.replace(u'&', QStringLiteral("&&"));
        if (s > m_tabs->count())
            m_tabs->addTab(text);
        else
            m_tabs->setTabText(s - 1, text);
    }
    m_tabs->setCurrentIndex(m_book->currentSheet() - 1);
    m_syncing = false;
}

void GridWidget::setExtent(int32_t rows, int32_t columns) {
    m_model->setExtent(rows, columns);
    applyLayout();
    syncSelectionFromBook();
}
int32_t GridWidget::extentRows() const { return m_model->extentRows(); }
int32_t GridWidget::extentColumns() const { return m_model->extentColumns(); }

void GridWidget::setHeadingBarsVisible(bool visible) {
    if (!m_book) return;
    m_book->options().showHeadings = visible;
    applyLayout();
}

void GridWidget::setSheetTabsVisible(bool visible) { m_tabs->setVisible(visible); }

void GridWidget::applyLayout() {
    if (!m_book) return;
    m_applying = true;
    applySections(m_table);
    // The workbook's default font, where it has one; else the font the grid began with.
    const GridOptions& o = m_book->options();
    QFont font = m_baseFont;
    if (!o.defaultFontFamily.isEmpty()) {
        font.setFamily(o.defaultFontFamily);
        if (o.defaultFontSize > 0) font.setPointSizeF(o.defaultFontSize);
        font.setBold(o.defaultFontBold);
        font.setItalic(o.defaultFontItalic);
        font.setUnderline(o.defaultFontUnderline);
    }
    if (m_table->font() != font) m_table->setFont(font);
    m_table->setShowGrid(m_book->options().showGridLines);
    m_table->horizontalHeader()->setVisible(m_book->options().showHeadings);
    m_table->verticalHeader()->setVisible(m_book->options().showHeadings);
    m_table->enterMovesDown = m_book->options().enterMovesDown;
    m_applying = false;
    applyFrozenPanes();
}

// The sheet's column widths, row heights and hidden rows and columns on a view of it. Rows:
// only those that differ from the defaults are touched, so huge sheets stay cheap.
void GridWidget::applySections(QTableView* view) {
    const SheetLayout& l = m_book->current().layout();
    QHeaderView* h = view->horizontalHeader();
    for (int32_t c = 1; c <= m_model->extentColumns(); ++c) {
        const int w = l.columnWidths.value(c, kDefaultColumnWidth);
        if (h->sectionSize(c - 1) != w) h->resizeSection(c - 1, w);
        const bool hidden = l.hiddenColumns.contains(c);
        if (view->isColumnHidden(c - 1) != hidden) view->setColumnHidden(c - 1, hidden);
    }
    QHeaderView* v = view->verticalHeader();
    static const char* const kSized = "korvaneSizedRows";
    const QList<int> previous = v->property(kSized).value<QList<int>>();
    for (int r : previous)
        if (!l.rowHeights.contains(r)) v->resizeSection(r - 1, kDefaultRowHeight);
    QList<int> sized;
    for (auto it = l.rowHeights.constBegin(); it != l.rowHeights.constEnd(); ++it) {
        v->resizeSection(it.key() - 1, it.value());
        sized << it.key();
    }
    v->setProperty(kSized, QVariant::fromValue(sized));
    static const char* const kHidden = "korvaneHiddenRows";
    const QList<int> hiddenBefore = v->property(kHidden).value<QList<int>>();
    for (int r : hiddenBefore)
        if (!l.hiddenRows.contains(r)) view->setRowHidden(r - 1, false);
    QList<int> hidden;
    for (auto it = l.hiddenRows.constBegin(); it != l.hiddenRows.constEnd(); ++it) {
        view->setRowHidden(it.key() - 1, true);
        hidden << it.key();
    }
    v->setProperty(kHidden, QVariant::fromValue(hidden));
}

namespace {

// How far the first count sections reach.
int reach(const QHeaderView* header, int count) {
    int length = 0;
    for (int i = 0; i < count && i < header->count(); ++i)
        if (!header->isSectionHidden(i)) length += header->sectionSize(i);
    return length;
}

}  // namespace

void GridWidget::applyFrozenPanes() {
    const SheetLayout& l = m_book->current().layout();
    m_frozenRowCount = std::min<int32_t>(l.frozenRows, m_model->rowCount());
    m_frozenColumnCount = std::min<int32_t>(l.frozenColumns, m_model->columnCount());
    const auto pane = [this](QTableView*& view, const char* name) {
        if (view != nullptr) return;
        view = new QTableView(m_table);
        view->setObjectName(QString::fromLatin1(name));
        useSelectionHeaders(view);
        view->setModel(m_model);
        view->setSelectionModel(m_table->selectionModel());
        view->setItemDelegate(new CellDelegate(m_book, view));
        view->setFocusPolicy(Qt::NoFocus);
        view->setFrameShape(QFrame::NoFrame);
        view->setWordWrap(false);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
        view->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
        view->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        // The current cell, which the panes share with the table, scrolls the table alone:
        // the panes keep the frozen lines in view.
        view->setAutoScroll(false);
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { pinFrozenPanes(); });
        // A right click opens the grid's pop-up menu here too, the selection left as it is.
        view->viewport()->installEventFilter(this);
    };
    const bool rows = m_frozenRowCount > 0, columns = m_frozenColumnCount > 0;
    if (rows) pane(m_frozenRows, "frozenRows");
    if (columns) pane(m_frozenColumns, "frozenColumns");
    if (rows && columns) pane(m_frozenCorner, "frozenCorner");
    if (m_table->viewport()->property("korvaneFrozenWatch").isNull()) {
        m_table->viewport()->setProperty("korvaneFrozenWatch", true);
        m_table->viewport()->installEventFilter(this);
        // The panes follow the table's scrolling along their free direction.
        for (QScrollBar* bar : {m_table->horizontalScrollBar(), m_table->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, [this] { pinFrozenPanes(); });
        for (QHeaderView* h : {m_table->horizontalHeader(), m_table->verticalHeader()}) {
            // A column the user widens by dragging its heading widens in the panes too.
            connect(h, &QHeaderView::sectionResized, this, [this, h](int i, int, int size) {
                if (m_applying) return;
                for (QTableView* view : {m_frozenRows, m_frozenColumns, m_frozenCorner})
                    if (view != nullptr) {
                        QHeaderView* same = h->orientation() == Qt::Horizontal
                                                ? view->horizontalHeader()
                                                : view->verticalHeader();
                        if (same->sectionSize(i) != size) same->resizeSection(i, size);
                    }
                placeFrozenPanes();
            });
            connect(h, &QHeaderView::geometriesChanged, this, [this] { placeFrozenPanes(); });
        }
    }
    for (QTableView* view : {m_frozenRows, m_frozenColumns, m_frozenCorner}) {
        if (view == nullptr) continue;
        const bool wanted = (view == m_frozenRows && rows) ||
                            (view == m_frozenColumns && columns) ||
                            (view == m_frozenCorner && rows && columns);
        view->setVisible(wanted);
        if (!wanted) continue;
        view->setFont(m_table->font());
        view->setShowGrid(m_table->showGrid());
        applySections(view);
    }
    placeFrozenPanes();
}

void GridWidget::placeFrozenPanes() {
    const QRect port = m_table->viewport()->geometry();
    QHeaderView* h = m_table->horizontalHeader();
    QHeaderView* v = m_table->verticalHeader();
    const int headerHeight = h->isVisible() ? h->height() : 0;
    const int headerWidth = v->isVisible() ? v->width() : 0;
    const int down = reach(v, m_frozenRowCount), across = reach(h, m_frozenColumnCount);
    const auto headers = [&](QTableView* view, bool top, bool left) {
        view->horizontalHeader()->setVisible(top && h->isVisible());
        view->verticalHeader()->setVisible(left && v->isVisible());
        view->horizontalHeader()->setFixedHeight(headerHeight);
        view->verticalHeader()->setFixedWidth(headerWidth);
    };
    if (m_frozenRows && !m_frozenRows->isHidden()) {
        headers(m_frozenRows, false, true);
        m_frozenRows->setGeometry(port.x() - headerWidth, port.y(), port.width() + headerWidth,
                                  std::min(down, port.height()));
        m_frozenRows->raise();
    }
    if (m_frozenColumns && !m_frozenColumns->isHidden()) {
        headers(m_frozenColumns, true, false);
        m_frozenColumns->setGeometry(port.x(), port.y() - headerHeight,
                                     std::min(across, port.width()), port.height() + headerHeight);
        m_frozenColumns->raise();
    }
    if (m_frozenCorner && !m_frozenCorner->isHidden()) {
        headers(m_frozenCorner, true, true);
        m_frozenCorner->setGeometry(port.x() - headerWidth, port.y() - headerHeight,
                                    std::min(across, port.width()) + headerWidth,
                                    std::min(down, port.height()) + headerHeight);
        m_frozenCorner->raise();
    }
    pinFrozenPanes();
}

void GridWidget::pinFrozenPanes() {
    const int across = m_table->horizontalScrollBar()->value();
    const int down = m_table->verticalScrollBar()->value();
    const auto pin = [](QTableView* view, int x, int y) {
        if (view == nullptr) return;
        if (view->horizontalScrollBar()->value() != x) view->horizontalScrollBar()->setValue(x);
        if (view->verticalScrollBar()->value() != y) view->verticalScrollBar()->setValue(y);
    };
    pin(m_frozenRows, across, 0);
    pin(m_frozenColumns, 0, down);
    pin(m_frozenCorner, 0, 0);
}

bool GridWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        for (QTableView* pane : {m_frozenRows, m_frozenColumns, m_frozenCorner})
            if (pane != nullptr && watched == pane->viewport()) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() != Qt::RightButton) break;
                if (event->type() == QEvent::MouseButtonPress)
                    emit rightClicked(mouse->globalPosition().toPoint());
                return true;
            }
    if (watched == m_table->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
         event->type() == QEvent::Show))
        placeFrozenPanes();
    return QWidget::eventFilter(watched, event);
}

void GridWidget::syncSelectionToBook() {
    if (m_syncing || !m_book) return;
    m_syncing = true;
    const QItemSelection selection = m_table->selectionModel()->selection();
    std::vector<CellRange> ranges;
    // The view's last row stands for the rows below it too (a whole column selected by its
    // heading reaches the sheet's last row).
    const bool beyond = m_model->rowsFollowSheet();
    const int lastShown = m_model->rowCount() - 1;
    for (const QItemSelectionRange& r : selection)
        ranges.push_back(CellRange{r.top() + 1, r.left() + 1,
                                   beyond && r.bottom() == lastShown ? kMaxRows : r.bottom() + 1,
                                   r.right() + 1});
    const QModelIndex current = m_table->currentIndex();
    const CellRef active =
        current.isValid() ? CellRef{current.row() + 1, current.column() + 1} : m_book->activeCell();
    if (ranges.empty())
        ranges.push_back(CellRange{active.row, active.column, active.row, active.column});
    const CellRef before = m_book->activeCell();
    m_book->current().setSelectionRanges(ranges);
    m_book->current().setActiveCellRef(active);
    m_syncing = false;
    if (!(before == active)) emit m_book->activeCellChanged(active.row, active.column);
}

void GridWidget::syncSelectionFromBook() {
    if (m_syncing || !m_book) return;
    m_syncing = true;
    // The rows shown reach the active cell and the start of every range; a range reaching
    // below them shows to their end.
    const CellRef a = m_book->activeCell();
    m_model->showRow(a.row);
    for (int k = 0; k < m_book->selectionCount(); ++k)
        m_model->showRow(m_book->selectionRange(k).row1);
    QItemSelection selection;
    for (int k = 0; k < m_book->selectionCount(); ++k) {
        const CellRange r = m_book->selectionRange(k);
        selection.select(m_model->index(r.row1 - 1, r.column1 - 1),
                         m_model->index(std::min(r.row2, m_model->rowCount()) - 1, r.column2 - 1));
    }
    m_table->selectionModel()->setCurrentIndex(m_model->index(a.row - 1, a.column - 1),
                                               QItemSelectionModel::NoUpdate);
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void GridWidget::setMousePointer(int code) {
    m_pointer = code;
    if (code == 11)
        m_table->viewport()->setCursor(Qt::WaitCursor);
    else
        m_table->viewport()->unsetCursor();
}

namespace {

// The block for the clipboard: its text for other programs and its cells for this one.
QMimeData* clipboardData(const Workbook& book, const CellRange& range) {
    auto* data = new QMimeData;
    data->setText(book.copyText(range));
    data->setData(QLatin1String(kCellClipMimeType), encodeCellClip(book.copyCells(range)));
    return data;
}

}  // namespace

void GridWidget::copy() {
    if (!m_book) return;
    QGuiApplication::clipboard()->setMimeData(
        clipboardData(*m_book, m_book->selectionRange(m_book->selectionCount() - 1)));
}

void GridWidget::cut() {
    if (!m_book) return;
    const CellRange r = m_book->selectionRange(m_book->selectionCount() - 1);
    QMimeData* data = clipboardData(*m_book, r);
    const QByteArray cells = data->data(QLatin1String(kCellClipMimeType));
    QGuiApplication::clipboard()->setMimeData(data);
    m_book->clearRange(r, ClearKind::Values);
    // Any change of the workbook after this clear ends the move (see pasteCopiedCells).
    m_cut = PendingCut{cells, m_book->currentSheet()};
}

void GridWidget::paste() {
    if (!m_book) return;
    const CellRange r = m_book->selectionRange(0);
    if (pasteCopiedCells(r.row1, r.column1)) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    m_book->pasteText(r.row1, r.column1, text);
}

bool GridWidget::pasteCopiedCells(int32_t row, int32_t column) {
    if (!m_book) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(kCellClipMimeType))) return false;
    const QByteArray bytes = data->data(QLatin1String(kCellClipMimeType));
    CellClip clip;
    if (!decodeCellClip(bytes, clip)) return false;
    // The cells this grid cut, pasted on their sheet before anything else changed, are moved:
    // the references to them follow. Otherwise they are pasted as copied cells.
    const bool move = m_cut && m_cut->cells == bytes && m_cut->sheet == m_book->currentSheet();
    m_cut.reset();
    if (move)
        m_book->moveCells(row, column, clip);
    else
        m_book->pasteCells(row, column, clip);
    return true;
}

void GridWidget::commitEdit() {
    m_table->commitEditor();
    m_table->setFocus();
}

void GridWidget::goToCell(int32_t row, int32_t column) {
    if (!m_book || !isValidCell(row, column)) return;
    m_model->showRow(row);
    m_book->setActiveCell(row, column);
    m_table->scrollTo(m_model->index(row - 1, column - 1));
}

int32_t GridWidget::firstVisibleRow() const { return m_table->rowAt(0) + 1; }

void GridWidget::setFirstVisibleRow(int32_t row) {
    // Room below it for a window's height of rows.
    m_model->showRow(std::max(row, 1) + m_table->viewport()->height() / kDefaultRowHeight + 1);
    m_table->scrollTo(m_model->index(std::max(row, 1) - 1, std::max(m_table->columnAt(0), 0)),
                      QAbstractItemView::PositionAtTop);
}

bool GridWidget::print(QPrinter& printer) const {
    return m_book && printWorkbook(*m_book, printer);
}

bool GridWidget::printWithDialog() {
    QPrinter printer;
    // The service also offers a PDF file when no printer is installed.
    if (!dialogs::ChoosePrinter(printer, this)) return false;
    return print(printer);
}

}  // namespace korvane::platform::grid
