/*
 * Puts the settings pages in a tab sheet and decides when each one reads and writes. A page reads
 * its settings when its tab first becomes current. OK goes through accept to every page, where a
 * page that was never opened skips its save; Cancel goes to QDialog::reject, so no page is asked
 * to write. One index serves the tabs, their titles and m_pages.
 */
#include "preferences/CPreferencesSheet.h"

#include "app/StringTable.h"
#include "help/HelpTopics.h"
#include "preferences/CDefautsPropPage.h"
#include "preferences/CDiversPropPage.h"
#include "preferences/CFichiersPropPage.h"
#include "preferences/CInternetPropPage.h"
#include "preferences/CNumerotationPropPage.h"
#include "preferences/CVoixPropPage.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPreferencesSheet::CPreferencesSheet(SettingsStore& settings, const CountryTable& countries,
                                     const WindowPreferences& options, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CPreferencesSheet"));
    setWindowTitle(StringTable::text(1056));
    m_divers = new CDiversPropPage(settings, options, this);
    // The order must match the Page enum and the titles from 21100 on: Voix is 4, so its tab takes
    // text 21104.
    m_pages = {new CInternetPropPage(settings, this),
               new CNumerotationPropPage(settings, this),
               new CDefautsPropPage(settings, countries, this),
               new CFichiersPropPage(settings, this),
               new CVoixPropPage(settings, this),
               m_divers};
    m_tabs = new QTabWidget(this);
    for (int i = 0; i < m_pages.size(); ++i)
        m_tabs->addTab(m_pages[i], StringTable::text(21100 + i));
    // A page reads its settings when it is first shown.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_pages.at(index)->open();
    });
    // addTab made page 0 current before the signal was connected, so the first page has to be
    // opened by hand.
    m_pages.first()->open();

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(StringTable::text(21172));
    buttons->button(QDialogButtonBox::Cancel)->setText(StringTable::text(1066));
    buttons->button(QDialogButtonBox::Help)->setText(StringTable::text(21173));
    // accept is virtual, so this connection reaches the override below, which saves the pages.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CPreferencesSheet::showHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

WindowPreferences CPreferencesSheet::options() const
{
    return m_divers->options();
}

void CPreferencesSheet::showHelp()
{
    HelpTopics::open(m_pages.at(m_tabs->currentIndex())->helpTopic());
}

void CPreferencesSheet::accept()
{
    // The pages write before the dialog closes, so the settings are up to date when the caller
    // regains control.
    for (PreferencePage* page : std::as_const(m_pages))
        page->accept();
    QDialog::accept();
}

void CPreferencesSheet::keyPressEvent(QKeyEvent* event)
{
    // Other keys must reach QDialog, which handles Escape and Enter.
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
