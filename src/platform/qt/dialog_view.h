// Any engine dialog as real Qt widgets: tabs, group boxes, push buttons, check boxes,
// radio groups (QButtonGroup), sliders, spin boxes, drop-down lists, edit boxes with the
// platform's input method, colour boxes, pictures and sortable list views. The widgets follow
// the dialog model and hand every player action to it; after each action they are set
// again from the model, which may have changed other controls or closed itself. Every
// widget carries its control's name as its object name.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <string_view>
#include <vector>

#include "base/surface.h"

class QButtonGroup;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QGridLayout;

namespace torvan {

class Dialog;
struct Control;

class DialogView : public QDialog {
  Q_OBJECT

 public:
  DialogView(Dialog& model, QWidget* parent);

  Dialog& model() { return model_; }
  // The widget of a control (for a radio group its group box), or nullptr.
  QWidget* widgetFor(std::string_view name) const;
  QTabWidget* tabs() const { return tabs_; }

  // Centres the dialog on a rectangle of the desktop, kept inside the screen there.
  void placeCentredOn(const QRect& area);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public Q_SLOTS:
  // Esc and the title bar's close button ask the model, which may refuse.
  void reject() override;

 private:
  struct Bound {
    Control* control = nullptr;
    QWidget* widget = nullptr;
    QLabel* caption = nullptr;
    QButtonGroup* group = nullptr;
    std::vector<std::vector<std::string>> shownRows;  // lists: what the widget holds
    Surface shownPicture;                             // pictures: what the label shows
  };

  void build();
  void placeControl(Control& c, QGridLayout* grid);
  QWidget* makeWidget(Bound& b);
  // After a player action: the widgets from the model, and done once it has closed.
  void after();
  void sync();
  void syncList(Bound& b);
  bool listHasFocus() const;
  void syncPicture(Bound& b);
  void focusFirst();

  Dialog& model_;
  QTabWidget* tabs_ = nullptr;
  std::vector<Bound> bound_;
  bool syncing_ = false;
  // The input method is composing text, or has just committed some: an Enter then
  // belongs to the composition, not to the dialog's default button.
  bool composing_ = false;
  QElapsedTimer sinceCommit_;
};

}  // namespace torvan
