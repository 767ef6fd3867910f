/*
 * Builds a dialog with the program's icon, version, credits, two links and a notice, closed by an
 * OK button. The constructor does nearly all the work: it takes the texts from the string table,
 * makes both links through one helper and nests the layouts. The static address functions supply
 * what the links open, while the constants supply what they show.
 */
#include "help/CAboutDlg.h"

#include "app/StringTable.h"
#include "help/HelpTopics.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A link drawn in the blue of the old program, with the hand cursor over it.
QLabel* linkLabel(const QString& url, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Both strings are escaped because they go into HTML, where an ampersand or angle bracket
    // would be read as markup. The two-argument arg() fills both places in one pass, so a %2
    // inside the address is not taken for a placeholder.
    label->setText(QStringLiteral("<a style=\"color:#0000ee\" href=\"%1\">%2</a>")
                       .arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this on, QLabel would open the link itself and not emit linkActivated, and the handler
    // below would never run.
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    HelpTopics::attach(this, [] { return QStringLiteral("About"); });
    setWindowTitle(StringTable::text(21180));

    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(48, 48));
    m_version = new QLabel(StringTable::text(21181).arg(QString::fromLatin1(Version)), this);
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    auto* credits = new QLabel(StringTable::text(21182), this);
    credits->setWordWrap(true);
    m_web = linkLabel(webUrl(), QString::fromLatin1(WebAddress), this);
    m_support = linkLabel(supportUrl(), QString::fromLatin1(SupportAddress), this);
    auto* notice = new QLabel(StringTable::text(21185), this);
    notice->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(StringTable::text(21183), this), 0, 0);
    grid->addWidget(m_web, 0, 1);
    grid->addWidget(new QLabel(StringTable::text(21184), this), 1, 0);
    grid->addWidget(m_support, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only the caption changes; the button keeps its accept role, which makes the box emit
    // accepted.
    buttons->button(QDialogButtonBox::Ok)->setText(StringTable::text(21172));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_version);
    texts->addWidget(credits);
    texts->addLayout(grid);
    texts->addWidget(notice);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

QString CAboutDlg::webUrl()
{
    return QString::fromLatin1(WebAddress);
}

QString CAboutDlg::supportUrl()
{
    // The scheme sends the address to the mail program; the visible link text goes without it.
    return QStringLiteral("mailto:") + QString::fromLatin1(SupportAddress);
}
