/*
 * Translates a window's texts and sets its font from the language engine. translateWidgetTree
 * translates the window title, then visits every descendant object in turn. translateOne sends
 * each object to the branch for the first type it matches. The Translation helper holds the
 * translator and font settings and calls a setter only when the text changes. Objects tagged 99
 * are left alone, and their font is pinned so it does not follow the window's new font.
 * WindowTranslationFilter runs this for each top-level window or dialog on its first Show event.
 */
#include "language/widgets/WindowTranslator.h"

#include "language/TTSLEngine.h"
#include "language/widgets/TranslatableWidgets.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <vector>

namespace gv::lang {

namespace {

// Menu depth is counted from 1 for a menu bar's or popup's own actions. Submenus deeper than level
// 3 are not translated.
constexpr int MenuLevels = 3;
// Marks a window already translated, so another Show does not translate the translated texts a
// second time.
const char* const TranslatedProperty = "gvTranslated";

class Translation {
public:
    // Holds references only, so a Translation must not outlive the translator and font it was
    // built from.
    Translation(const TextTranslator& tr, const WindowFont& font) : m_tr(tr), m_font(font) {}

    // Empty strings never reach the translator.
    QString text(const QString& s) const { return s.isEmpty() ? s : m_tr(s); }

    // Calls set only when the translation differs, so untouched texts keep
    // whatever the setter would reset.
    template <typename Get, typename Set>
    void text(Get get, Set set) const
    {
        const QString before = get();
        const QString after = text(before);
        if (after != before)
            set(after);
    }

    void tooltip(QWidget* w) const
    {
        text([w] { return w->toolTip(); }, [w](const QString& t) { w->setToolTip(t); });
    }

    // name and size choose which settings apply. An empty font name or a size of 0 or less keeps
    // the widget's current value.
    void font(QWidget* w, bool name, bool size) const
    {
        QFont f = w->font();
        if (name && !m_font.name.isEmpty())
            f.setFamily(m_font.name);
        if (size && m_font.size > 0)
            f.setPointSize(m_font.size);
        w->setFont(f);
    }

    void actions(const QList<QAction*>& list, int level) const
    {
        // The top-level actions come in at level 1, so submenus at levels 2 and 3 are still
        // translated.
        if (level > MenuLevels)
            return;
        for (QAction* a : list) {
            if (a->isSeparator())
                continue;
            text([a] { return a->text(); }, [a](const QString& t) { a->setText(t); });
            if (QMenu* sub = a->menu())
                actions(sub->actions(), level + 1);
        }
    }

private:
    const TextTranslator& m_tr;
    const WindowFont& m_font;
};

bool hasTag99(const QObject* o)
{
    // An object without the property gives an invalid QVariant, which is never treated as tag 99.
    const QVariant tag = o->property(TagProperty);
    return tag.isValid() && tag.toInt() == NoTranslationTag;
}

// A menu that no menu bar or other menu holds: a popup menu of its own.
bool isPopupMenu(const QMenu* menu)
{
    // The menu's own action is attached to every menu or menu bar that shows it as a submenu. No
    // such holder means the menu stands alone.
    for (const QObject* holder : menu->menuAction()->associatedObjects()) {
        if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder))
            return false;
    }
    return true;
}

template <typename W, typename F>
bool apply(QObject* o, F f)
{
    // The caller chains calls with ||, so a true result stops the chain and only one branch runs
    // per object.
    if (auto* w = qobject_cast<W*>(o)) {
        f(w);
        return true;
    }
    return false;
}

void listItems(const Translation& t, QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // The check state is read first and restored for checkable items, so translating the text
        // leaves it as it was.
        const Qt::CheckState check = item->checkState();
        t.text([item] { return item->text(); }, [item](const QString& s) { item->setText(s); });
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(check);
    }
}

bool isCheckList(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
            return true;
    }
    return false;
}

// Every line on its own; the text is set again only when a line changed.
template <typename Get, typename Set>
void memoLines(const Translation& t, Get get, Set set)
{
    const QString before = get();
    QStringList lines = before.split(u'\n');
    for (QString& line : lines)
        line = t.text(line);
    const QString after = lines.join(u'\n');
    if (after != before)
        set(after);
}

void stringGrid(const Translation& t, QTableWidget* grid)
{
    // Only the font name is applied to string grids, not the size.
    t.font(grid, true, false);
    t.tooltip(grid);
    bool header = false;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->horizontalHeaderItem(c)) {
            header = true;
            t.text([item] { return item->text(); }, [item](const QString& s) { item->setText(s); });
        }
    }
    // Without header items, row 0 holds the column captions and is translated instead. No later
    // row is ever translated.
    if (header || grid->rowCount() == 0)
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->item(0, c))
            t.text([item] { return item->text(); }, [item](const QString& s) { item->setText(s); });
    }
}

void dataGrid(const Translation& t, QTableView* view)
{
    // Both font name and size are applied. Only the model's horizontal header captions are
    // translated, never the cell data.
    t.font(view, true, true);
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString before = model->headerData(c, Qt::Horizontal).toString();
        const QString after = t.text(before);
        if (after != before)
            model->setHeaderData(c, Qt::Horizontal, after);
    }
}

void translateOne(const Translation& t, QObject* o)
{
    const auto textAndTip = [&t](auto* w) {
        t.text([w] { return w->text(); }, [w](const QString& s) { w->setText(s); });
        t.tooltip(w);
    };
    // Order matters: StaticText must come before QLabel and QTableWidget before QTableView,
    // because the earlier one derives from the later and would otherwise be caught by the
    // base-class branch.
    apply<QPushButton>(o, [&](QPushButton* b) {
        t.font(b, true, true);
        textAndTip(b);
    }) || apply<QToolButton>(o, [&](QToolButton* b) {
        // A toolbar button only has its tooltip translated, and it keeps its font.
        if (qobject_cast<QToolBar*>(b->parent())) {
            const QString tip = t.text(b->toolTip());
            if (tip == b->toolTip())
                return;
            if (QAction* a = b->defaultAction())
                a->setToolTip(tip);  // the button takes its tooltip from the action
            else
                b->setToolTip(tip);
            return;
        }
        t.font(b, true, true);
        textAndTip(b);
    }) || apply<StaticText>(o, [&](StaticText* l) {
        t.font(l, true, true);
        t.text([l] { return l->text(); }, [l](const QString& s) { l->setText(s); });
    }) || apply<QLabel>(o, [&](QLabel* l) {
        // A plain QLabel gets the font name only, while StaticText also gets the size.
        t.font(l, true, false);
        textAndTip(l);
    }) || apply<Panel>(o, [&](Panel* p) {
        t.font(p, true, true);
        t.text([p] { return p->caption(); }, [p](const QString& s) { p->setCaption(s); });
        t.tooltip(p);
    }) || apply<QPlainTextEdit>(o, [&](QPlainTextEdit* m) {
        t.font(m, true, true);
        memoLines(t, [m] { return m->toPlainText(); }, [m](const QString& s) { m->setPlainText(s); });
    }) || apply<QTextEdit>(o, [&](QTextEdit* m) {
        t.font(m, true, true);
        memoLines(t, [m] { return m->toPlainText(); }, [m](const QString& s) { m->setPlainText(s); });
    }) || apply<QComboBox>(o, [&](QComboBox* c) {
        t.font(c, true, true);
        // The selection is restored after the item texts are set, so the chosen entry stays the
        // same.
        const int selected = c->currentIndex();
        for (int i = 0; i < c->count(); ++i)
            t.text([c, i] { return c->itemText(i); }, [c, i](const QString& s) { c->setItemText(i, s); });
        c->setCurrentIndex(selected);
    }) || apply<QGroupBox>(o, [&](QGroupBox* g) {
        t.font(g, true, true);
        t.text([g] { return g->title(); }, [g](const QString& s) { g->setTitle(s); });
        // Only direct child radio buttons are handled here, with their checked state restored
        // after the text changes.
        for (QRadioButton* r : g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            const bool checked = r->isChecked();
            t.text([r] { return r->text(); }, [r](const QString& s) { r->setText(s); });
            r->setChecked(checked);
        }
    }) || apply<QListWidget>(o, [&](QListWidget* l) {
        // A list with any checkable item keeps its font size and takes only the font name.
        t.font(l, true, !isCheckList(l));
        listItems(t, l);
    }) || apply<QCheckBox>(o, [&](QCheckBox* c) {
        t.font(c, true, true);
        t.text([c] { return c->text(); }, [c](const QString& s) { c->setText(s); });
    }) || apply<QMenu>(o, [&](QMenu* m) {
        // Submenus are reached through their holder's actions, so only free-standing popups start
        // a walk here, and no menu is translated twice.
        if (isPopupMenu(m))
            t.actions(m->actions(), 1);
    }) || apply<QMenuBar>(o, [&](QMenuBar* b) { t.actions(b->actions(), 1); })
      || apply<QTabWidget>(o, [&](QTabWidget* tabs) {
        t.font(tabs, true, true);
        for (int i = 0; i < tabs->count(); ++i)
            t.text([tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& s) { tabs->setTabText(i, s); });
    }) || apply<QTableWidget>(o, [&](QTableWidget* g) { stringGrid(t, g); })
      || apply<QTableView>(o, [&](QTableView* v) { dataGrid(t, v); });
}

}  // namespace

void translateWidgetTree(QWidget* window, const TextTranslator& translate, const WindowFont& font)
{
    // A null window or an empty translator does nothing.
    if (!window || !translate)
        return;
    const Translation t(translate, font);
    t.text([window] { return window->windowTitle(); }, [window](const QString& s) { window->setWindowTitle(s); });

    // Depth first, parents before children. Guarded: changing fonts and texts
    // lets some controls replace internal helper objects.
    std::vector<QPointer<QObject>> all;
    for (QObject* o : window->findChildren<QObject*>())
        all.emplace_back(o);
    // Controls left alone keep their own font when the window's font changes.
    for (const QPointer<QObject>& o : all) {
        if (auto* w = qobject_cast<QWidget*>(o.data()); w && hasTag99(w)) {
            QFont f = w->font();
            // Setting family and size to their own values marks them as explicitly set, so the
            // window's font change below does not reach these widgets.
            f.setFamily(f.family());
            f.setPointSizeF(f.pointSizeF());
            w->setFont(f);
        }
    }
    QFont windowFont = window->font();
    if (!font.name.isEmpty())
        windowFont.setFamily(font.name);
    if (font.size > 0)
        windowFont.setPointSize(font.size);
    window->setFont(windowFont);

    for (const QPointer<QObject>& o : all) {
        // A QPointer reads null if its object was deleted during earlier steps, and that entry is
        // skipped.
        if (o && !hasTag99(o))
            translateOne(t, o);
    }
}

void translateWindow(TTSLEngine& engine, QWidget* window)
{
    // multiLanguageYN is checked first. prepareWindow can turn translation off when no table is
    // found, and then nothing is changed.
    if (!window || !engine.multiLanguageYN() || !engine.prepareWindow())
        return;
    translateWidgetTree(window, engine.translator(), {engine.fontName(), engine.fontSize()});
}

bool WindowTranslationFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        // Only top-level plain windows and dialogs are handled, and each only on its first Show.
        // Popups, tooltips and windows tagged 99 are skipped.
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->property(TranslatedProperty).toBool()
            && !hasTag99(w)) {
            w->setProperty(TranslatedProperty, true);
            translateWindow(m_engine, w);
        }
    }
    // The event is always passed on, so showing the window goes on as normal.
    return QObject::eventFilter(watched, event);
}

}  // namespace gv::lang
