/*
 * Builds a Qt dialog from a Dialog model and keeps the two in step. The constructor lays out one
 * widget per placeable control, recording each in bound_, then copies the model's state into the
 * widgets and picks the first focus. Each player action goes to a model method and then to
 * after(), which runs sync again and ends the dialog once the model has closed. sync sets widgets
 * with syncing_ raised, so the change signals it triggers are not handed back to the model. Enter,
 * Esc and the close button all go through the model, which may refuse.
 */
#include "platform/qt/dialog_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/dialog.h"

namespace torvan {

namespace {

// How long after the input method committed text an Enter still counts as part of it
// (some input methods pass the Enter that committed a composition on to the widget).
constexpr int kCommitEnterMs = 150;

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// Align::Left and any value not listed fall through to left alignment.
Qt::Alignment alignment(Align a) {
  switch (a) {
    case Align::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Controls whose caption stands in a label of its own beside (or above) them.
bool captionBeside(const Control& c) {
  // Buttons, check boxes and radio groups show their caption inside the widget itself, so only
  // these four kinds get a separate label.
  return !c.caption.empty() && (c.kind == ControlKind::Slider || c.kind == ControlKind::Spin ||
                                c.kind == ControlKind::Combo || c.kind == ControlKind::Edit);
}

// True for edits and vertical sliders; placeControl puts an edit's label above it and a vertical
// slider's label under it.
bool captionAbove(const Control& c) {
  return c.kind == ControlKind::Edit || (c.kind == ControlKind::Slider && c.vertical);
}

// Keeps the low 24 bits as six zero-padded hex digits; for example 0x1234 gives "#001234", and any
// higher byte is dropped.
QString colourSheet(int rgb) {
  return QStringLiteral("background-color: #%1; border: 1px solid #808080;")
      .arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace

// build must come before sync, which fills in values, and both come before focusFirst, whose
// selectAll needs the edit's text in place.
DialogView::DialogView(Dialog& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName(qs(model.kind()));
  setWindowTitle(qs(model.caption()));
  setModal(true);
  // CustomizeWindowHint drops the default title-bar buttons, so a close button appears only when
  // the model asks for titleBarButtons.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (model.titleBarButtons) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
  if (model.stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  setWindowFlags(flags);
  build();
  sync();
  focusFirst();
}

// Linear search that returns the first control with that name; controls that got no widget are
// never found.
QWidget* DialogView::widgetFor(std::string_view name) const {
  for (const Bound& b : bound_)
    if (b.control->name == name) return b.widget;
  return nullptr;
}

void DialogView::build() {
  auto* outer = new QVBoxLayout(this);
  // The dialog takes its layout's size hint and cannot be resized by the player.
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // One grid of boxes per page, and one under the pages.
  std::vector<QGridLayout*> pageGrids;
  if (!model_.pages().empty()) {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    for (const std::string& caption : model_.pages()) {
      auto* page = new QWidget(tabs_);
      auto* grid = new QGridLayout(page);
      grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      pageGrids.push_back(grid);
      tabs_->addTab(page, qs(caption));
    }
    outer->addWidget(tabs_);
    // Only a page change by the player reaches the model; sync blocks this signal while it sets
    // the current page.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
      if (syncing_) return;
      model_.selectPage(index);
      after();
    });
  }
  auto* below = new QGridLayout;
  outer->addLayout(below);

  std::vector<QGridLayout*> boxGrids;
  for (const DialogBox& box : model_.boxes()) {
    // A box whose page is negative or past the last tab is put in the grid under the pages.
    QGridLayout* pageGrid = box.page >= 0 && box.page < int(pageGrids.size())
                                ? pageGrids[std::size_t(box.page)]
                                : below;
    QWidget* holder;
    if (box.caption.empty()) {
      holder = new QWidget(this);
    } else {
      auto* group = new QGroupBox(qs(box.caption), this);
      group->setObjectName(qs(box.caption));
      holder = group;
    }
    auto* grid = new QGridLayout(holder);
    // A box without a caption has zero margins, so its controls line up as if they stood in the
    // page grid itself.
    if (box.caption.empty()) grid->setContentsMargins(0, 0, 0, 0);
    pageGrid->addWidget(holder, box.row, box.column, box.rowSpan, box.columnSpan,
                        Qt::AlignTop | Qt::AlignLeft);
    boxGrids.push_back(grid);
  }

  // The lambdas made below capture references to the model's Control objects, so they stay valid
  // only while the model's controls container is not resized.
  bound_.reserve(model_.controls().size());
  for (Control& c : model_.controls()) {
    // A control naming no existing box gets no widget and no Bound, so sync, focusFirst and
    // widgetFor skip it.
    if (c.box < 0 || c.box >= int(boxGrids.size())) continue;
    placeControl(c, boxGrids[std::size_t(c.box)]);
  }
}

void DialogView::placeControl(Control& c, QGridLayout* grid) {
  bound_.emplace_back();
  bound_.back().control = &c;
  Bound& b = bound_.back();
  QWidget* w = makeWidget(b);
  w->setObjectName(qs(c.name));
  if (!c.tip.empty()) w->setToolTip(qs(c.tip));
  if (c.width > 0) w->setFixedWidth(c.width);
  if (c.height > 0) w->setFixedHeight(c.height);
  b.widget = w;

  // Example: a spin at row 2, column 0 puts its label at (2,0) and the box at (2,1); an edit at
  // row 1 puts its label across row 1 and the box at row 2; a vertical slider takes neither
  // branch.
  int row = c.row, column = c.column;
  if (captionBeside(c)) {
    b.caption = new QLabel(qs(c.caption), this);
    b.caption->setBuddy(w);
    if (captionAbove(c) && !c.vertical) {
      grid->addWidget(b.caption, row, column, 1, c.columnSpan);
      ++row;
    } else if (!captionAbove(c)) {
      grid->addWidget(b.caption, row, column);
      ++column;
    }
  }
  grid->addWidget(w, row, column, c.rowSpan, c.columnSpan, alignment(c.align));
  // A vertical slider's caption stands under it.
  if (b.caption && c.kind == ControlKind::Slider && c.vertical)
    grid->addWidget(b.caption, row + c.rowSpan, column, 1, c.columnSpan, Qt::AlignHCenter);
}

QWidget* DialogView::makeWidget(Bound& b) {
  Control& c = *b.control;
  switch (c.kind) {
    case ControlKind::Button: {
      auto* button = new QPushButton(qs(c.caption), this);
      // Enter goes to the model's default button, never to whichever button Qt prefers.
      button->setAutoDefault(false);
      connect(button, &QPushButton::clicked, this, [this, &c] {
        model_.press(c);
        after();
      });
      return button;
    }
    case ControlKind::Check: {
      auto* box = new QCheckBox(qs(c.caption), this);
      connect(box, &QCheckBox::clicked, this, [this, &c](bool on) {
        if (syncing_) return;
        model_.check(c, on);
        after();
      });
      return box;
    }
    case ControlKind::Radio: {
      auto* frame = new QGroupBox(qs(c.caption), this);
      auto* grid = new QGridLayout(frame);
      // Each radio's id is its item index, the same number the model keeps in c.value and sync
      // looks up.
      b.group = new QButtonGroup(frame);
      const int columns = std::max(1, c.itemColumns);
      for (std::size_t i = 0; i < c.items.size(); ++i) {
        auto* radio = new QRadioButton(qs(c.items[i]), frame);
        radio->setObjectName(qs(c.name + "/" + c.items[i]));
        b.group->addButton(radio, int(i));
        // Items fill rows from the left; five items in two columns sit in rows 0 to 2, with item 4
        // alone at (2,0).
        grid->addWidget(radio, int(i) / columns, int(i) % columns);
      }
      connect(b.group, &QButtonGroup::idClicked, this, [this, &c](int id) {
        if (syncing_) return;
        model_.choose(c, id);
        after();
      });
      return frame;
    }
    case ControlKind::Slider: {
      auto* slider = new QSlider(c.vertical ? Qt::Vertical : Qt::Horizontal, this);
      slider->setRange(c.minimum, c.maximum);
      slider->setSingleStep(std::max(1, c.step));
      slider->setPageStep(std::max(1, c.step * 4));
      if (!c.vertical) slider->setMinimumWidth(220);
      // valueChanged also fires when sync calls setValue, and for every step of a drag, so the
      // guard keeps sync's own changes away from the model.
      connect(slider, &QSlider::valueChanged, this, [this, &c](int v) {
        if (syncing_) return;
        model_.change(c, v);
        after();
      });
      return slider;
    }
    case ControlKind::Spin: {
      auto* spin = new QSpinBox(this);
      spin->setRange(c.minimum, c.maximum);
      spin->setSingleStep(std::max(1, c.step));
      connect(spin, &QSpinBox::valueChanged, this, [this, &c](int v) {
        if (syncing_) return;
        model_.change(c, v);
        after();
      });
      return spin;
    }
    case ControlKind::Combo: {
      auto* combo = new QComboBox(this);
      for (const std::string& item : c.items) combo->addItem(qs(item));
      // activated fires only when the player picks an item, not when sync calls setCurrentIndex.
      connect(combo, &QComboBox::activated, this, [this, &c](int index) {
        if (syncing_) return;
        model_.change(c, index);
        after();
      });
      return combo;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(this);
      // Names are typed in Japanese: the platform's input method (IBus, fcitx5) composes.
      edit->setAttribute(Qt::WA_InputMethodEnabled, true);
      edit->installEventFilter(this);
      // textChanged also fires on setText and on every keystroke, so every keystroke reaches the
      // model and then after().
      connect(edit, &QLineEdit::textChanged, this, [this, &c](const QString& text) {
        if (syncing_) return;
        model_.edit(c, text.toStdString());
        after();
      });
      return edit;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(this);
      label->setAlignment(alignment(c.align));
      return label;
    }
    case ControlKind::Swatch: {
      auto* swatch = new QFrame(this);
      swatch->setFrameShape(QFrame::Box);
      return swatch;
    }
    case ControlKind::Picture: {
      auto* picture = new QLabel(this);
      picture->setFrameShape(QFrame::Panel);
      picture->setFrameShadow(QFrame::Sunken);
      picture->setAlignment(Qt::AlignCenter);
      return picture;
    }
    case ControlKind::List: {
      auto* list = new QTreeWidget(this);
      list->setRootIsDecorated(false);
      list->setUniformRowHeights(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      QStringList headers;
      for (const std::string& h : c.items) headers << qs(h);
      list->setHeaderLabels(headers);
      // The model sorts (it knows what its cells mean); the header only reports clicks.
      list->header()->setSectionsClickable(true);
      list->header()->setSortIndicatorShown(true);
      // The model reorders its rows and sort column; the next sync rebuilds the items and sets the
      // indicator.
      connect(list->header(), &QHeaderView::sectionClicked, this, [this, &c](int column) {
        model_.sortBy(c, column);
        after();
      });
      // Only a row that is both current and selected is sent to the model; a cleared selection
      // still runs after().
      connect(list, &QTreeWidget::itemSelectionChanged, this, [this, &c, list] {
        if (syncing_) return;
        QTreeWidgetItem* item = list->currentItem();
        if (item && item->isSelected()) model_.selectRow(c, list->indexOfTopLevelItem(item));
        after();
      });
      connect(list, &QTreeWidget::itemDoubleClicked, this, [this, &c, list](QTreeWidgetItem* item) {
        model_.openRow(c, list->indexOfTopLevelItem(item));
        after();
      });
      return list;
    }
  }
  // Reached only for a kind the switch does not list, so every Bound has a widget.
  return new QWidget(this);
}

void DialogView::after() {
  sync();
  // isVisible keeps done from running on a dialog that is not shown yet.
  if (!model_.isOpen() && isVisible()) done(QDialog::Accepted);
}

void DialogView::sync() {
  // The blocker and syncing_ together keep the page change and every widget signal raised here
  // from going back to the model.
  const QSignalBlocker blockTabs(tabs_);
  syncing_ = true;
  if (tabs_ && tabs_->currentIndex() != model_.page()) tabs_->setCurrentIndex(model_.page());
  for (Bound& b : bound_) {
    const Control& c = *b.control;
    b.widget->setEnabled(c.enabled);
    b.widget->setVisible(c.visible);
    if (b.caption) {
      b.caption->setEnabled(c.enabled);
      b.caption->setVisible(c.visible);
    }
    switch (c.kind) {
      case ControlKind::Check:
        static_cast<QCheckBox*>(b.widget)->setChecked(c.value != 0);
        break;
      case ControlKind::Radio:
        // button returns nullptr when c.value is -1 or names no item.
        if (QAbstractButton* chosen = b.group->button(c.value)) {
          chosen->setChecked(true);
        } else {
          // Nothing chosen: an exclusive group cannot show that, so it lets go for a moment.
          b.group->setExclusive(false);
          for (QAbstractButton* radio : b.group->buttons()) radio->setChecked(false);
          b.group->setExclusive(true);
        }
        break;
      case ControlKind::Slider: {
        auto* slider = static_cast<QSlider*>(b.widget);
        if (slider->value() != c.value) slider->setValue(c.value);
        break;
      }
      case ControlKind::Spin: {
        auto* spin = static_cast<QSpinBox*>(b.widget);
        if (spin->value() != c.value) spin->setValue(c.value);
        break;
      }
      case ControlKind::Combo:
        // An index of -1 leaves the combo showing no item.
        static_cast<QComboBox*>(b.widget)->setCurrentIndex(c.value);
        break;
      case ControlKind::Edit: {
        auto* edit = static_cast<QLineEdit*>(b.widget);
        // Setting unchanged text would move the cursor to the end, so the comparison keeps the
        // caret where the player is typing.
        if (edit->text().toStdString() != c.text) edit->setText(qs(c.text));
        break;
      }
      case ControlKind::Label:
        static_cast<QLabel*>(b.widget)->setText(qs(c.text));
        break;
      case ControlKind::Swatch:
        b.widget->setStyleSheet(colourSheet(c.value));
        break;
      case ControlKind::List:
        syncList(b);
        break;
      case ControlKind::Picture:
        syncPicture(b);
        break;
      case ControlKind::Button:
        break;
    }
  }
  syncing_ = false;
}

void DialogView::syncList(Bound& b) {
  const Control& c = *b.control;
  auto* list = static_cast<QTreeWidget*>(b.widget);
  // Rows are rebuilt only when their content differs, so an unchanged list keeps its scroll
  // position.
  if (b.shownRows != c.rows) {
    list->clear();
    for (const auto& cells : c.rows) {
      auto* item = new QTreeWidgetItem(list);
      for (std::size_t i = 0; i < cells.size(); ++i) item->setText(int(i), qs(cells[i]));
    }
    b.shownRows = c.rows;
    // Every column but the last (which takes the rest) as wide as its widest cell, so that
    // a date or a number is never cut to "2026/12/13 1…"; a longer text scrolls sideways.
    for (int i = 0; i + 1 < list->columnCount(); ++i) list->resizeColumnToContents(i);
  }
  // A column of -1 removes the indicator from the header.
  if (c.sortColumn >= 0 && c.sortShown)
    list->header()->setSortIndicator(c.sortColumn,
                                     c.sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  else
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
  // c.value is the selected row; a value past the last row yields nullptr and clears the
  // selection.
  QTreeWidgetItem* selected = c.value >= 0 ? list->topLevelItem(c.value) : nullptr;
  if (selected) {
    list->setCurrentItem(selected);
    list->scrollToItem(selected);
  } else {
    list->clearSelection();
  }
}

void DialogView::syncPicture(Bound& b) {
  const Surface& shown = b.control->picture;
  // Only width and pixel bytes are compared; an equal picture is left alone.
  if (shown.width == b.shownPicture.width && shown.pixels == b.shownPicture.pixels) return;
  b.shownPicture = shown;
  auto* label = static_cast<QLabel*>(b.widget);
  if (shown.empty()) {
    label->clear();
    return;
  }
  // The engine's pixels are blue, green, red with rows padded to four bytes.
  const QImage image(shown.pixels.data(), shown.width, shown.height, shown.stride,
                     QImage::Format_BGR888);
  label->setPixmap(QPixmap::fromImage(image.copy()));
}

void DialogView::focusFirst() {
  // Focus goes, in order, to the model's initialFocus, the first edit with its text selected, the
  // first list, or the tabs; only controls the model calls reachable count.
  auto reachable = [this](const Bound& b) { return model_.reachable(*b.control); };
  for (const Bound& b : bound_)
    if (!model_.initialFocus.empty() && b.control->name == model_.initialFocus && reachable(b)) {
      b.widget->setFocus();
      return;
    }
  for (const Bound& b : bound_)
    if (b.control->kind == ControlKind::Edit && reachable(b)) {
      b.widget->setFocus();
      static_cast<QLineEdit*>(b.widget)->selectAll();
      return;
    }
  for (const Bound& b : bound_)
    if (b.control->kind == ControlKind::List && reachable(b)) {
      b.widget->setFocus();
      return;
    }
  if (tabs_) tabs_->setFocus();
}

void DialogView::placeCentredOn(const QRect& area) {
  // adjustSize comes first so frameGeometry has the dialog's final size.
  adjustSize();
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  // screenAt returns nullptr when the centre lies on no screen; the primary screen is used then.
  QScreen* screen = QGuiApplication::screenAt(area.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect desk = screen->availableGeometry();
    // Back inside the screen where it would stick out; the top-left corner wins.
    frame.moveRight(std::min(frame.right(), desk.right()));
    frame.moveBottom(std::min(frame.bottom(), desk.bottom()));
    frame.moveLeft(std::max(frame.left(), desk.left()));
    frame.moveTop(std::max(frame.top(), desk.top()));
  }
  move(frame.topLeft());
}

void DialogView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      // An Enter arriving within 150 ms of a committed composition is swallowed as part of it.
      if (composing_ || (sinceCommit_.isValid() && sinceCommit_.elapsed() < kCommitEnterMs)) return;
      // Without a default button Enter opens the list's row, and only from the list: in
      // the save list's comment box it would otherwise overwrite or load a slot.
      if (model_.defaultButton.empty() && !listHasFocus()) return;
      model_.key(DialogKey::Enter);
      after();
      return;
    case Qt::Key_Escape:
      event->accept();
      // Goes to the overridden reject, which asks the model instead of closing outright.
      reject();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool DialogView::listHasFocus() const {
  const QWidget* focus = focusWidget();
  // isAncestorOf also counts focus on a child of the list, such as its viewport.
  for (const Bound& b : bound_)
    if (b.control->kind == ControlKind::List && focus &&
        (focus == b.widget || b.widget->isAncestorOf(focus)))
      return true;
  return false;
}

void DialogView::reject() {
  // The dialog closes only through after(), once the model reports itself closed.
  model_.key(DialogKey::Esc);
  after();
}

void DialogView::closeEvent(QCloseEvent* event) {
  // The title bar's close button sends Esc to the model; if the model stays open, ignoring the
  // event keeps the window.
  if (model_.isOpen()) {
    model_.key(DialogKey::Esc);
    sync();
  }
  if (model_.isOpen()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    auto* im = static_cast<QInputMethodEvent*>(event);
    // A non-empty preedit string means composition is in progress; a commit starts the timer that
    // keyPressEvent checks.
    composing_ = !im->preeditString().isEmpty();
    if (!im->commitString().isEmpty()) sinceCommit_.start();
  } else if (event->type() == QEvent::KeyPress && composing_) {
    // While composing, Enter belongs to the input method even if it reaches the box.
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows the Enter so the edit box never sees it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace torvan
