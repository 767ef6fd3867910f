/*
 * Keeps at most one CChercherDlg, with m_window serving both as the pointer to it and as the open
 * flag. open() sets the marks before the dialog is made, places it and then announces it. close()
 * only asks the dialog to close; the dialog's closing signal leads to onClosing(), which stores
 * the position and lets the dialog go.
 */
#include "search/SearchWindow.h"

#include "app/DataFiles.h"
#include "data/ContactDocument.h"
#include "search/CChercherDlg.h"
#include "telephony/CountryTable.h"
#include "text/IniFile.h"

#include <QWidget>
#include <memory>

SearchWindow::SearchWindow(ContactDocument& document, const SettingsStore& settings, QWidget* mainWindow)
    : QObject(mainWindow)
    , m_document(document)
    , m_settings(settings)
    , m_mainWindow(mainWindow)
{
}

SearchWindow::~SearchWindow()
{
    delete m_window.data();
}

ContactSearch::Context SearchWindow::context() const
{
    ContactSearch::Context c;
    const CountryTable* countries = m_countries;
    c.countryName = [countries](qint32 id) { return countries ? countries->GetCountryName(id) : QString(); };
    auto names = std::make_shared<IniFile>(DataFiles::namesFile(m_settings));
    c.photoDisplayName = [names](const QString& baseName) {
        return baseName.isEmpty() ? QString() : names->value(QStringLiteral("Images"), baseName, baseName).left(256);
    };
    return c;
}

void SearchWindow::open(const QList<int>& listedContacts)
{
    if (m_window)
        return;
    ContactSearch::start(m_document, listedContacts);
    m_window = new CChercherDlg(m_document, context(), m_mainWindow);
    connect(m_window, &CChercherDlg::searched, this, &SearchWindow::resultsChanged);
    connect(m_window, &CChercherDlg::resetDone, this, &SearchWindow::resultsChanged);
    connect(m_window, &CChercherDlg::closing, this, &SearchWindow::onClosing);
    m_window->adjustSize();
    if (m_position) {
        m_window->move(*m_position);
    } else if (m_mainWindow) {
        const QRect main = m_mainWindow->frameGeometry();
        // QRect::right() is left + width - 1, so the 1 makes the right edges meet: a main frame at
        // x 100, 800 wide, has right() 899, and a dialog 300 wide goes to 899 + 1 - 300 = 600.
        m_window->move(main.right() + 1 - m_window->frameGeometry().width(), main.top());
    }
    m_window->show();
    emit opened();
}

void SearchWindow::close()
{
    if (m_window)
        m_window->close();
}

void SearchWindow::toggle(const QList<int>& listedContacts)
{
    if (isOpen())
        close();
    else
        open(listedContacts);
}

void SearchWindow::onClosing()
{
    if (!m_window)
        return;
    m_position = m_window->pos();
    CChercherDlg* window = m_window;
    // Cleared before closed() is sent, so listeners already find isOpen() false. The dialog may
    // still be inside the call that sent the signal, hence deleteLater() and not delete.
    m_window = nullptr;
    window->hide();
    window->deleteLater();
    emit closed();
}
