/*
 * Composes a phone number from the fields and dials it through a DialSession. An edit of the
 * country, zone, number or numbering rule leads to recompose(), which fills the read-only number
 * that startCall() hands to the session. setCalling() switches the widgets between idle and
 * calling, and onFinished() is the common end of a call, whether it ran or failed to start. There
 * a request that arrived meanwhile is taken up, and the dialog closes unless it is manual. The
 * session decides whether a call is running; the dialog asks it through isCalling().
 */
#include "telephony/CAppelTelephoniqueDlg.h"

#include "app/SettingsStore.h"
#include "app/StringTable.h"
#include "editing/SubItemCombos.h"
#include "help/HelpTopics.h"
#include "telephony/CountryTable.h"
#include "telephony/DialSettings.h"
#include "telephony/NumberComposer.h"
#include "telephony/SerialModemPort.h"
#include "telephony/TonePlayer.h"
#include "common/MessageBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kIdleCountdown = QStringLiteral("----");

} // namespace

CAppelTelephoniqueDlg::CAppelTelephoniqueDlg(const CallRequest& request, const CountryTable& countries,
                                             SettingsStore& settings, QWidget* parent, DialDevices devices)
    : QDialog(parent), m_request(request), m_countries(countries), m_settings(settings)
{
    setObjectName(QStringLiteral("CAppelTelephoniqueDlg"));
    setWindowTitle(StringTable::text(20710));
    // A device that was passed in stays the caller's and must live as long as the dialog, whose
    // destructor still hangs up. A missing one is created and owned here.
    if (!devices.modem) {
        m_ownModem = std::make_unique<SerialModemPort>();
        devices.modem = m_ownModem.get();
    }
    if (!devices.tones) {
        m_ownTones = TonePlayer::soundCard();
        devices.tones = m_ownTones.get();
    }
    // The session keeps working with these raw pointers. It is declared after the owned devices in
    // the class, so it is destroyed before them.
    m_session = std::make_unique<DialSession>(devices.modem, devices.tones);

    m_country = new QComboBox(this);
    m_zone = new QLineEdit(request.zone, this);
    m_number = new QLineEdit(request.number, this);
    m_numbering = new QComboBox(this);
    m_composed = new QLineEdit(this);
    m_composed->setReadOnly(true);
    m_extension = new QLineEdit(this);
    m_extension->setObjectName(QStringLiteral("extension"));
    m_extension->setReadOnly(true);
    SubItemCombos::fillCountries(m_country, &countries, request.countryId);
    SubItemCombos::fillNumberingRules(m_numbering);
    SubItemCombos::select(m_numbering, request.rule);

    auto* fields = new QGridLayout;
    const auto addRow = [&](int row, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
    };
    addRow(0, StringTable::text(20711), m_country);
    addRow(1, StringTable::text(20712), m_zone);
    addRow(2, StringTable::text(20713), m_number);
    addRow(3, StringTable::text(20714), m_numbering);
    addRow(4, StringTable::text(20715), m_composed);
    m_extensionLabel = new QLabel(StringTable::text(20702), this);
    m_extensionLabel->setBuddy(m_extension);
    fields->addWidget(m_extensionLabel, 5, 0);
    fields->addWidget(m_extension, 5, 1);
    m_extension->setText(request.extension);
    // The extension row takes space only when the request brings an extension.
    m_extensionLabel->setVisible(!request.extension.isEmpty());
    m_extension->setVisible(!request.extension.isEmpty());

    m_animation = new QProgressBar(this);
    m_animation->setRange(0, 0); // turns on its own while the call runs
    m_animation->setTextVisible(false);
    m_animation->setMaximumHeight(12);
    m_countdownLabel = new QLabel(StringTable::text(20716), this);
    m_countdown = new QLineEdit(kIdleCountdown, this);
    m_countdown->setReadOnly(true);
    m_countdown->setMaximumWidth(60);
    m_secondsLabel = new QLabel(StringTable::text(20717), this);
    auto* countdownRow = new QHBoxLayout;
    countdownRow->addWidget(m_countdownLabel);
    countdownRow->addWidget(m_countdown);
    countdownRow->addWidget(m_secondsLabel);
    countdownRow->addStretch();

    m_call = new QPushButton(StringTable::text(20718), this);
    m_call->setDefault(true);
    m_cancel = new QPushButton(StringTable::text(1066), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_call);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_animation);
    layout->addLayout(countdownRow);
    layout->addLayout(buttons);

    m_device = DialSettings::read(m_settings).device;
    m_call->setEnabled(m_device != DialSettings::NoDialing);
    setCalling(false);
    // Needs the session, which recompose() asks whether a call is running. The signals are
    // connected only after this, so filling the widgets above does not compose half-set numbers.
    recompose();

    connect(m_zone, &QLineEdit::textChanged, this, &CAppelTelephoniqueDlg::recompose);
    connect(m_number, &QLineEdit::textChanged, this, &CAppelTelephoniqueDlg::recompose);
    connect(m_country, &QComboBox::currentIndexChanged, this, &CAppelTelephoniqueDlg::recompose);
    connect(m_numbering, &QComboBox::currentIndexChanged, this, &CAppelTelephoniqueDlg::recompose);
    connect(m_call, &QPushButton::clicked, this, &CAppelTelephoniqueDlg::startCall);
    connect(m_cancel, &QPushButton::clicked, this, &CAppelTelephoniqueDlg::reject);
    connect(m_session.get(), &DialSession::countdownChanged, this,
            [this](int seconds) { m_countdown->setText(QString::number(seconds)); });
    connect(m_session.get(), &DialSession::finished, this, &CAppelTelephoniqueDlg::onFinished);
}

CAppelTelephoniqueDlg::~CAppelTelephoniqueDlg()
{
    // A dialog closed by its parent in the middle of a call still hangs up the line.
    m_session->disconnect(this);
    // The signals are cut first, so a finished signal sent while hanging up can't run onFinished()
    // on a dialog being destroyed.
    m_session->hangUp();
}

QString CAppelTelephoniqueDlg::composedNumber() const
{
    return m_composed->text();
}

bool CAppelTelephoniqueDlg::isCalling() const
{
    return m_session->engine().isCalling();
}

void CAppelTelephoniqueDlg::recompose()
{
    // The number on show stays the one being dialled until the call ends.
    if (isCalling())
        return;
    // With extension 42, a composed 0123456789 becomes 0123456789,42. When the composed text holds
    // nothing to dial, the extension is left out, so it is never dialled alone.
    QString composed = NumberComposer::ComposeNumber(m_number->text(), m_zone->text(), SubItemCombos::countryId(m_country),
                                                     SubItemCombos::value(m_numbering), m_countries, m_settings);
    // The extension goes after a pause, once the line is through; shown as it is dialled.
    if (!m_extension->text().isEmpty() && DialEngine::hasSomethingToDial(composed))
        composed += u',' + m_extension->text();
    m_composed->setText(composed);
}

void CAppelTelephoniqueDlg::fill(const CallRequest& request)
{
    // Without the blockers each widget set below would run recompose() on a mix of the old and the
    // new request. They also make the explicit recompose() at the end necessary, after the
    // extension is in place.
    const QSignalBlocker blockCountry(m_country);
    const QSignalBlocker blockZone(m_zone);
    const QSignalBlocker blockNumber(m_number);
    const QSignalBlocker blockRule(m_numbering);
    SubItemCombos::fillCountries(m_country, &m_countries, request.countryId);
    m_zone->setText(request.zone);
    m_number->setText(request.number);
    SubItemCombos::select(m_numbering, request.rule);
    m_extension->setText(request.extension);
    m_extensionLabel->setVisible(!request.extension.isEmpty());
    m_extension->setVisible(!request.extension.isEmpty());
    recompose();
}

void CAppelTelephoniqueDlg::takeRequest(const CallRequest& request)
{
    // The dialog stays for the new number: it no longer closes when its call ends.
    m_request.manual = true;
    if (isCalling()) {
        // Only one request waits: a later one replaces it.
        m_waiting = request;
        return;
    }
    fill(request);
}

void CAppelTelephoniqueDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Opened from a phone, the call starts by itself, as if "Appeler" had been pressed.
    if (!m_startedOnce && !m_request.manual && m_device != DialSettings::NoDialing) {
        // A dialog hidden and shown again gets another show event, which must not dial a second
        // time.
        m_startedOnce = true;
        // Queued, so the call starts from the event loop once the show event is over. startCall()
        // may open a warning or close the dialog, which should not happen inside showEvent().
        QMetaObject::invokeMethod(this, &CAppelTelephoniqueDlg::startCall, Qt::QueuedConnection);
    }
}

void CAppelTelephoniqueDlg::startCall()
{
    // The disabled button also stands for settings without a dialing device, so the automatic
    // start obeys the same condition as a click.
    if (isCalling() || !m_call->isEnabled())
        return;
    // Must come before the session starts, as recompose() does nothing during a call. It picks up
    // settings changed since the last edit.
    recompose();
    setCalling(true);
    const DialSettings settings = DialSettings::read(m_settings);
    const DialEngine::Start started = m_session->start(m_composed->text(), settings);
    if (started == DialEngine::Start::Calling)
        return;
    // A message id of 0 means there is nothing to tell the user.
    if (const int message = DialEngine::messageId(started))
        MessageBoxes::warn(this, message);
    // A failed start ends like a finished call: the widgets are unlocked, and a dialog that isn't
    // manual closes.
    onFinished();
}

void CAppelTelephoniqueDlg::setCalling(bool calling)
{
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* field : {static_cast<QWidget*>(m_country), static_cast<QWidget*>(m_zone),
                           static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_numbering)})
        field->setEnabled(!calling);
    // The end of a call does not enable the button when there is no device to dial with.
    m_call->setEnabled(!calling && m_device != DialSettings::NoDialing);
    m_cancel->setText(StringTable::text(calling ? 1065 : 1066));
    m_animation->setVisible(calling);
    m_countdownLabel->setVisible(calling);
    m_countdown->setVisible(calling);
    m_secondsLabel->setVisible(calling);
    if (calling) {
        // The field or button that had the focus has just been disabled; here the keyboard can
        // hang up at once.
        m_cancel->setFocus();
    } else {
        m_countdown->setText(kIdleCountdown);
    }
}

void CAppelTelephoniqueDlg::onFinished()
{
    setCalling(false);
    // The exchange empties m_waiting as it hands the request over, so the same number isn't filled
    // in again after the next call.
    if (m_waiting)
        fill(*std::exchange(m_waiting, std::nullopt));
    // Catches up on what recompose() skipped during the call, also when no request was waiting.
    recompose();
    // takeRequest() sets manual, so a dialog that has just taken a waiting number stays open.
    if (!m_request.manual)
        QDialog::accept();
}

// Escape and the window's close button come here as well as the cancel button. During a call they
// only hang up, and onFinished() decides whether the dialog closes.
void CAppelTelephoniqueDlg::reject()
{
    if (isCalling()) {
        // Hanging up: the manual call stays open for another call, the automatic one closes.
        m_session->hangUp();
        return;
    }
    QDialog::reject();
}

void CAppelTelephoniqueDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        HelpTopics::open(m_request.manual ? QStringLiteral("MenuEditCall") : QStringLiteral("MenuSubCall"));
        return;
    }
    QDialog::keyPressEvent(event);
}
