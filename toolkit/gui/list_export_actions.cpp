/*
 * Creates a window's save and print actions and binds both to one shared list builder. Each
 * command builds the list afresh when it is triggered, so it reflects what is shown at that
 * moment. The same two actions are also put on the list's context menu.
 */
#include "toolkit/gui/list_export_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <memory>

#include "toolkit/core/cp1251.h"
#include "toolkit/core/list_export_save.h"
#include "toolkit/core/ui_services.h"
#include "toolkit/gui/list_print.h"
#include "toolkit/gui/qt_text.h"

namespace toolkit {

namespace {

QAction* makeAction(QWidget& window, const char* objectName, const char* caption,
                    const QKeySequence& keys) {
    auto* action = new QAction(toQString(cp1251(caption)), &window);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(keys);
    // WindowShortcut makes the keys work while any widget of the window has focus, not just the
    // list.
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

}  // namespace

ListExportActions addListExportActions(QWidget& window, QWidget& list,
                                       std::function<ListExportTable()> build) {
    // The builder is held in a shared_ptr, so both handlers use one copy, which lives as long as
    // either connection.
    auto shared = std::make_shared<std::function<ListExportTable()>>(std::move(build));
    ListExportActions actions{};
    actions.save = makeAction(window, "actionSaveList", "Сохранить список…", QKeySequence::Save);
    actions.print = makeAction(window, "actionPrintList", "Печать…", QKeySequence::Print);
    QObject::connect(actions.save, &QAction::triggered, &window,
                     [shared, owner = &window] { saveList(*shared, owner); });
    QObject::connect(actions.print, &QAction::triggered, &window, [shared, owner = &window] {
        ListExportTable table;
        {
            // The busy cursor lasts only while the table is built. Its scope ends before the
            // preview, so the cursor is back to normal while the dialog is open.
            BusyCursor busy;
            table = (*shared)();
        }
        previewList(table, owner);
    });
    // With this policy a right-click shows the widget's own actions, so the list's menu offers the
    // same two commands.
    list.setContextMenuPolicy(Qt::ActionsContextMenu);
    list.addAction(actions.save);
    list.addAction(actions.print);
    return actions;
}

}  // namespace toolkit
