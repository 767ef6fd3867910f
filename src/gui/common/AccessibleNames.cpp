#include "common/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name).trimmed() : widget->accessibleName();
}

// The tab of the page the widget is on, when it is on a tab widget's page.
QString tabOf(const QWidget* widget)
{
    for (const QWidget* page = widget; page && !page->isWindow(); page = page->parentWidget()) {
        const QWidget* stack = page->parentWidget();
        if (!stack || !qobject_cast<const QStackedWidget*>(stack))
            continue;
        if (auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget())) {
            const int index = tabs->indexOf(const_cast<QWidget*>(page));
            if (index >= 0)
                return AccessibleNames::plain(tabs->tabText(index));
        }
    }
    return {};
}

QString groupOf(const QWidget* widget)
{
    for (const QWidget* parent = widget->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (auto* group = qobject_cast<const QGroupBox*>(parent))
            return AccessibleNames::plain(group->title());
    }
    return {};
}

QString tabNames(const QTabWidget* tabs)
{
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names.append(AccessibleNames::plain(tabs->tabText(i)));
    return names.join(QStringLiteral(", "));
}

// The list of a dialog built around one list is named after the dialog ("Liste des pays").
QString soleViewOf(QWidget* widget)
{
    if (!qobject_cast<QAbstractItemView*>(widget))
        return {};
    QWidget* window = widget->window();
    if (window->findChildren<QAbstractItemView*>().size() != 1)
        return {};
    return AccessibleNames::plain(window->windowTitle());
}

QString nameFor(QWidget* widget, const QHash<const QWidget*, QString>& labels)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(widget))
        return tabNames(tabs);
    if (const auto label = labels.constFind(widget); label != labels.constEnd() && !label->isEmpty())
        return *label;
    if (QString group = groupOf(widget); !group.isEmpty())
        return group;
    if (QString tab = tabOf(widget); !tab.isEmpty())
        return tab;
    if (!widget->toolTip().isEmpty())
        return AccessibleNames::plain(widget->toolTip());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->placeholderText();
    return soleViewOf(widget);
}

class Completer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                AccessibleNames::complete(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace AccessibleNames {

QString plain(const QString& labelText)
{
    QString text = labelText.section(u'\t', 0, 0);
    // "&&" is a real ampersand; a single one marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':') || text.endsWith(u'.'))
        text.chop(1);
    while (text.startsWith(u'.'))
        text.remove(0, 1);
    return text.trimmed();
}

void complete(QWidget* window)
{
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    QHash<const QWidget*, QString> labels;
    for (QWidget* widget : widgets) {
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            labels.insert(label->buddy(), plain(label->text()));
    }
    for (QWidget* widget : widgets) {
        // A label reads its own text, which may change after this; it is named where it is made.
        if (widget->focusPolicy() == Qt::NoFocus || !widget->accessibleName().isEmpty()
            || qobject_cast<QLabel*>(widget))
            continue;
        // The views, tab widgets and icon-only buttons Qt leaves unnamed; a control Qt already
        // names from its label keeps following that label's text.
        if (!nameOf(widget).isEmpty())
            continue;
        const QString name = nameFor(widget, labels);
        if (!name.isEmpty())
            widget->setAccessibleName(name);
    }
}

void install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new Completer(QCoreApplication::instance()));
}

} // namespace AccessibleNames
