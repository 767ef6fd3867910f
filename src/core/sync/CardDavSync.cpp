/*
 * Brings the contacts of a document and the cards of one CardDAV address book into agreement, in
 * both directions. A sync is a chain of callbacks: start() looks for the address book, lists it
 * and fetches the cards worth reading; reconcile() changes the document and queues pushes;
 * pushNext() sends them one at a time; finish() emits the report. m_state remembers, from one sync
 * to the next, the ETag and fingerprint of each card, which tell a change there from a change
 * here. A failure before reconcile() restores that state; a later one keeps it, since the document
 * may have moved on.
 */
#include "sync/CardDavSync.h"

#include "app/StringTable.h"
#include "data/ContactDocument.h"
#include "data/Limits.h"
#include "duplicates/DuplicateFinder.h"
#include "interchange/VcardReader.h"
#include "sync/CardMapping.h"
#include "telephony/CountryTable.h"

#include <QDateTime>

namespace {

// Cards asked for in one multiget: 250 wanted cards make three requests, of 100, 100 and 50.
constexpr int FetchBatch = 100;

// The control character between the parts keeps "ab" + "c" apart from "a" + "bc".
QString nameKey(const QString& name, const QString& firstName)
{
    return name + QChar(0x1F) + firstName;
}

QString nameKey(const CAbonne& contact)
{
    return nameKey(contact.name, contact.firstName);
}

// Used when no country table was set. It is static so that the reference stays valid after the
// call.
const CountryTable& emptyCountries()
{
    static const CountryTable table;
    return table;
}

// Collection paths must end in a slash for the prefix tests and joins made with them: "/ab/work"
// is also the start of "/ab/work2/1.vcf", "/ab/work/" is not.
QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

// Each arg() fills the lowest marker left, so the order of these calls is bound to the numbering
// in the text. The values are integers and cannot bring in markers of their own.
QString CardDavSync::Report::summary() const
{
    return StringTable::text(20330)
        .arg(addedLocal)
        .arg(changedLocal)
        .arg(deletedLocal)
        .arg(addedRemote)
        .arg(changedRemote)
        .arg(deletedRemote)
        .arg(conflicts);
}

// Built from the inside out: the message with its detail, then the partial-sync text around it,
// then a line for contacts that found no room. That last line can appear after a successful sync
// too.
QString CardDavSync::Report::errorMessage() const
{
    QString text;
    if (messageId != 0) {
        text = StringTable::text(messageId);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(detail);
    }
    if (outcome == Outcome::Partial)
        text = StringTable::text(20327).arg(text);
    if (notAdded > 0) {
        if (!text.isEmpty())
            text += u'\n';
        text += StringTable::text(20333).arg(notAdded);
    }
    return text;
}

// Both writers are built from m_context.countries, not from the parameter, which has been moved
// from by then. This relies on m_context being declared before them, as members are initialised in
// declaration order.
CardDavSync::CardDavSync(ContactDocument& document, SyncState& state, VcardImportContext context, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_state(state)
    , m_context(std::move(context))
    , m_writer(Vcard30Writer::fullOptions(), m_context.countries)
    , m_cardWriter(CardMapping::cardWriter(m_context.countries))
{
    // Cards from the server join no list: the list selected in a window means nothing here.
    m_context.listBit = 0;
}

CardDavSync::~CardDavSync() = default;

// Clears what one sync gathers so that the object can run again. m_state is left alone here, being
// the memory between syncs.
void CardDavSync::start(const Settings& settings)
{
    m_settings = settings;
    // The photos of all the cards of one sync count against one limit.
    m_context.photoBudget = std::make_shared<PhotoBudget>();
    // The copy fail() goes back to: finding and listing the address book already change the
    // recorded address and token.
    m_stateBefore = m_state;
    m_report = Report();
    m_running = true;
    m_cancelled = false;
    m_timedOut = false;
    m_rediscovered = false;
    m_changedDocument = false;
    m_reconciled = false;
    m_listing.clear();
    m_removed.clear();
    m_fetched.clear();
    m_pushes.clear();
    m_entryIndex.clear();
    m_pushTotal = m_pushed = 0;
    m_newToken.clear();
    m_writtenHere.clear();
    m_deletedHere.clear();

    if (!CardDavClient::isAcceptableServer(settings.server)) {
        // Reported from the event loop, like every other end: a caller that starts waiting for
        // the end after start() returns must see it.
        QMetaObject::invokeMethod(this, [this] { fail(20326, {}); }, Qt::QueuedConnection);
        return;
    }
    // Made on the first sync and reused by later ones.
    if (!m_deadline) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            if (!m_running)
                return;
            // Set before cancel(), because the aborted requests come back looking like a user's
            // cancel and fail() needs the flag to word them as a timeout.
            m_timedOut = true;
            cancel();
        });
    }
    m_deadline->start(m_deadlineMs);
    m_client.setServer(settings.server);
    m_client.setCredentials(settings.user, settings.password);
    const QString serverText = settings.server.toString();
    // Hrefs and ETags have a meaning only on the server and for the user they were recorded with.
    if (!m_state.matches(serverText, settings.user))
        m_state.reset(serverText, settings.user);
    discover(settings.server, 0);
}

// Does not end the sync itself: the aborted request comes back through its callback, which sees
// m_cancelled and goes through fail() to finish().
void CardDavSync::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    m_client.abortAll();
}

// Takes the path alone from an href and keeps the scheme, host and port of the configured server;
// a query or fragment in the settings must not follow onto other paths.
QUrl CardDavSync::urlOf(const QString& href) const
{
    QUrl url = m_settings.server;
    url.setPath(href);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Ends the sync. The first message recorded is the one kept, and the outcome depends on how far
// the sync had come.
void CardDavSync::fail(int messageId, const QString& detail)
{
    QString text = detail;
    // After the overall deadline a cancel or a lost connection is shown as a connection failure
    // with the timeout text, for the user cancelled nothing.
    if (m_timedOut && (messageId == 20337 || messageId == 20321)) {
        messageId = 20321;
        text = StringTable::text(20344);
    }
    if (m_report.messageId == 0) {
        m_report.messageId = messageId;
        // Words from the server or the network: nothing that moves a terminal's cursor or hides
        // text reaches the user.
        m_report.detail = CardDavClient::printable(text);
    }
    m_report.outcome = m_reconciled ? Report::Outcome::Partial : Report::Outcome::Failed;
    // Before the reconciliation only the state moved (a new address book, an expired token):
    // a failed sync leaves it as the last good one left it.
    if (m_report.outcome == Report::Outcome::Failed)
        m_state = m_stateBefore;
    finish();
}

// The order of the tests matters. A cancel's abort also looks like a lost connection, so it comes
// first; an oversized answer and a TLS failure both have status 0, so they must be tested before
// transportFailed().
void CardDavSync::failFrom(const CardDavClient::Reply& reply)
{
    if (m_cancelled)
        fail(20337);
    else if (reply.status == 401 || reply.status == 403)
        fail(20320, {});
    else if (reply.tooLarge)
        fail(20325, reply.errorText);
    else if (reply.tlsFailure)
        fail(20322, reply.errorText);
    else if (reply.transportFailed())
        fail(20321, reply.errorText);
    else
        fail(20325, reply.errorText);
}

// When this returns nothing the sync has already been ended through fail(), and the caller has
// only to return.
std::optional<DavXml::MultiStatus> CardDavSync::multiStatus(const CardDavClient::Reply& reply)
{
    if (reply.status != 207) {
        failFrom(reply);
        return std::nullopt;
    }
    DavXml::MultiStatus status = DavXml::parse(reply.body);
    if (!status.valid) {
        fail(20325, StringTable::text(20338));
        return std::nullopt;
    }
    return status;
}

// ---- discovery -------------------------------------------------------------------------------

void CardDavSync::discover(const QUrl& url, int step)
{
    // The answer may be the address book itself, name a home set to list, or name a principal to
    // ask next. step counts the hops: from 0 it can reach 3, so at most four of these requests are
    // sent before giving up.
    m_client.send("PROPFIND", url, DavXml::propfindDiscovery(), {{"Depth", "0"}},
                  [this, url, step](const CardDavClient::Reply& reply) {
                      // An answer that came before a cancel's abort: the sync still stops here.
                      if (m_cancelled || reply.status == 401 || reply.status == 403 || reply.transportFailed()) {
                          failFrom(reply);
                          return;
                      }
                      // Another status than 207 counts as an answer without responses, so that a
                      // 404 or 405 on the configured address still leads to the well-known one.
                      const DavXml::MultiStatus status =
                          reply.status == 207 ? DavXml::parse(reply.body) : DavXml::MultiStatus();
                      if (status.valid && !status.responses.isEmpty()) {
                          const DavXml::Response& r = status.responses.first();
                          if (r.isAddressBook) {
                              // The address after redirects is kept, so later requests go straight
                              // there.
                              m_addressBook = reply.url;
                              m_addressBook.setPath(withSlash(reply.url.path()));
                              m_report.addressBookName = r.displayName;
                              list();
                              return;
                          }
                          if (!r.homeSet.isEmpty()) {
                              listCollections(urlOf(r.homeSet));
                              return;
                          }
                          // A principal that names the address just asked would bring the same
                          // answer again.
                          if (!r.principal.isEmpty() && step < 3 && urlOf(r.principal) != url) {
                              discover(urlOf(r.principal), step + 1);
                              return;
                          }
                      }
                      if (step == 0) {
                          discover(url.resolved(QUrl(QStringLiteral("/.well-known/carddav"))), 1);
                          return;
                      }
                      // A readable answer or a 404 means the server works but shows no address
                      // book, which has its own message; the rest is reported as the failure it
                      // is.
                      if (status.valid || reply.status == 404)
                          fail(20323, {});
                      else
                          failFrom(reply);
                  });
}

void CardDavSync::listCollections(const QUrl& home)
{
    m_client.send("PROPFIND", home, DavXml::propfindCollections(), {{"Depth", "1"}},
                  [this, home](const CardDavClient::Reply& reply) {
                      if (m_cancelled) {
                          failFrom(reply);
                          return;
                      }
                      const std::optional<DavXml::MultiStatus> status = multiStatus(reply);
                      if (!status)
                          return;
                      QList<DavXml::Response> books;
                      for (const DavXml::Response& r : status->responses) {
                          if (r.isAddressBook)
                              books.append(r);
                      }
                      // With no name configured the first book is taken; sorting keeps that choice
                      // the same whatever order the server answers in.
                      std::sort(books.begin(), books.end(),
                                [](const DavXml::Response& a, const DavXml::Response& b) { return a.href < b.href; });
                      // Points into books, which must not change from here on.
                      const DavXml::Response* chosen = nullptr;
                      const QString wanted = m_settings.addressBook.trimmed();
                      for (const DavXml::Response& r : books) {
                          // The closing slash makes the last section empty, so the one before it
                          // is the folder: "/dav/bob/work/" gives "work". The configured name may
                          // match this or the display name.
                          const QString last = withSlash(r.href).section(u'/', -2, -2);
                          if (wanted.isEmpty() || r.displayName.compare(wanted, Qt::CaseInsensitive) == 0
                              || last.compare(wanted, Qt::CaseInsensitive) == 0) {
                              chosen = &r;
                              break;
                          }
                      }
                      // The addressBookCreated test ends the loop between this function and
                      // createAddressBook(): if the new book is still not found, the sync fails
                      // instead of creating another.
                      if (!chosen && m_settings.createAddressBook && !m_report.addressBookCreated) {
                          createAddressBook(home);
                          return;
                      }
                      if (!chosen) {
                          if (wanted.isEmpty())
                              fail(20323, {});
                          else
                              fail(20324, wanted);
                          return;
                      }
                      m_addressBook = urlOf(withSlash(chosen->href));
                      m_report.addressBookName = chosen->displayName.isEmpty()
                          ? withSlash(chosen->href).section(u'/', -2, -2) : chosen->displayName;
                      list();
                  });
}

void CardDavSync::createAddressBook(const QUrl& home)
{
    const QString name = m_settings.addressBook.trimmed().isEmpty() ? StringTable::text(20345)
                                                                     : m_settings.addressBook.trimmed();
    // The path part: the name in plain letters when it has only those, else a new identifier.
    QString segment;
    for (const QChar c : name) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_')
            segment += c.toLower();
        else if (c == u' ')
            segment += u'-';
    }
    // A dropped character shows as a shorter segment. "My Friends" gives "my-friends", of equal
    // length, and is kept; "Amis été" keeps 6 of its 8 characters, so an identifier is used.
    if (segment.isEmpty() || segment.size() != name.size())
        segment = Vcard30Writer::newUid();
    QUrl url = home;
    url.setPath(withSlash(home.path()) + segment + u'/');
    m_client.send("MKCOL", url, DavXml::mkcolAddressBook(name), {},
                  [this, home](const CardDavClient::Reply& reply) {
                      if (m_cancelled || reply.status == 401 || reply.status == 403 || reply.transportFailed()) {
                          failFrom(reply);
                          return;
                      }
                      if (reply.status != 201 && !reply.success()) {
                          fail(20342, reply.errorText);
                          return;
                      }
                      // Found again as any address book is, with the name the server gives it.
                      m_report.addressBookCreated = true;
                      listCollections(home);
                  });
}

// ---- listing ---------------------------------------------------------------------------------

void CardDavSync::list()
{
    m_report.addressBookUrl = m_addressBook.toString();
    if (m_state.addressBook != m_report.addressBookUrl) {
        // Another address book: what was known of the old one says nothing about this one.
        m_state.reset(m_state.server, m_state.user);
        m_state.addressBook = m_report.addressBookUrl;
    }
    // An empty token asks for the whole collection, another one for the changes since it was
    // issued.
    const QString token = m_state.syncToken;
    m_client.send("REPORT", m_addressBook, DavXml::syncCollection(token), {{"Depth", "0"}},
                  [this, token](const CardDavClient::Reply& reply) {
                      // Unlike in discover(), a 403 does not end the sync: a server may refuse an
                      // old token with it, and the steps below then ask again without one.
                      if (reply.status == 401 || reply.transportFailed() || m_cancelled) {
                          failFrom(reply);
                          return;
                      }
                      const DavXml::MultiStatus status =
                          reply.status == 207 ? DavXml::parse(reply.body) : DavXml::MultiStatus();
                      if (status.valid && !status.syncToken.isEmpty()) {
                          m_newToken = status.syncToken;
                          onListed(status, token.isEmpty());
                          return;
                      }
                      // Cannot go round endlessly: the second pass has an empty token, and if that
                      // fails too, the plain PROPFIND is next.
                      if (!token.isEmpty()) {
                          // The token expired or the server forgot it: a complete listing.
                          m_state.syncToken.clear();
                          list();
                          return;
                      }
                      listWithPropfind();
                  });
}

void CardDavSync::listWithPropfind()
{
    m_client.send("PROPFIND", m_addressBook, DavXml::propfindEtags(), {{"Depth", "1"}},
                  [this](const CardDavClient::Reply& reply) {
                      if (m_cancelled) {
                          failFrom(reply);
                          return;
                      }
                      const std::optional<DavXml::MultiStatus> status = multiStatus(reply);
                      if (!status)
                          return;
                      // A PROPFIND yields no token. The stored one is empty by now as well, so the
                      // next sync starts with a complete listing.
                      m_newToken.clear();
                      onListed(*status, true);
                  });
}

void CardDavSync::onListed(const DavXml::MultiStatus& status, bool complete)
{
    // Decides what absence means: in a complete listing a card not named is gone, in a list of
    // changes it is merely unchanged.
    m_complete = complete;
    const QString book = m_addressBook.path(QUrl::FullyDecoded);
    for (const DavXml::Response& r : status.responses) {
        // The answer may name the address book itself or a collection inside it; cards are the
        // paths below the book without a closing slash.
        if (r.href.isEmpty() || r.href.endsWith(u'/') || r.isCollection || !r.href.startsWith(book))
            continue;
        // A list of changes reports a deleted card as a response with status 404.
        if (r.status == 404 || (!r.found && r.status >= 400))
            m_removed.insert(r.href);
        else
            m_listing.insert(r.href, r.etag);
    }

    // Cards to read: those new or changed on the server, and those whose contact may have
    // changed here (their other properties must go back with the contact).
    // Computed once: the reconciliation, which follows with the document unchanged, uses them too.
    m_prints.clear();
    m_prints.reserve(m_document.contacts.size());
    for (const CAbonne& contact : std::as_const(m_document.contacts))
        m_prints.append(CardMapping::fingerprint(contact, m_writer));
    const QSet<QByteArray> localPrints(m_prints.cbegin(), m_prints.cend());
    QSet<QString> known;
    QStringList wanted;
    for (const SyncState::Entry& entry : std::as_const(m_state.entries)) {
        known.insert(entry.href);
        const auto it = m_listing.constFind(entry.href);
        // A card missing from a list of changes kept its ETag, so it does not count as changed.
        const bool changedThere = it != m_listing.constEnd() && *it != entry.etag;
        const bool present = m_complete ? it != m_listing.constEnd() : !m_removed.contains(entry.href);
        // Recorded ETag "1" against listed "2" means a fetch. With equal ETags the card is fetched
        // only if no contact has the recorded fingerprint, which is so when the contact was edited
        // or deleted here.
        if (present && (changedThere || !localPrints.contains(entry.fingerprint)))
            wanted.append(entry.href);
    }
    for (auto it = m_listing.constBegin(); it != m_listing.constEnd(); ++it) {
        if (!known.contains(it.key()))
            wanted.append(it.key());
    }
    // Makes the batches independent of the order in which the containers are walked.
    wanted.sort();
    m_fetchTotal = int(wanted.size());
    fetch(wanted, [this] { reconcile(); });
}

// Takes one batch and calls itself from the answer with the rest, so requests never overlap.
// then() runs once the list is empty; on a failure or a cancel the sync ends and it does not run.
void CardDavSync::fetch(QStringList hrefs, std::function<void()> then)
{
    if (m_cancelled) {
        fail(20337);
        return;
    }
    if (hrefs.isEmpty()) {
        then();
        return;
    }
    const QStringList batch = hrefs.mid(0, FetchBatch);
    hrefs = hrefs.mid(batch.size());
    m_client.send("REPORT", m_addressBook, DavXml::multiget(batch), {{"Depth", "1"}},
                  [this, hrefs, then = std::move(then)](const CardDavClient::Reply& reply) mutable {
                      const std::optional<DavXml::MultiStatus> status = multiStatus(reply);
                      if (!status)
                          return;
                      // A card asked for but not returned simply stays out of m_fetched;
                      // reconcile() takes a known one whose ETag changed as gone and skips a new
                      // one.
                      for (const DavXml::Response& r : status->responses) {
                          if (r.found && !r.addressData.isEmpty()) {
                              m_fetched.insert(r.href, Fetched{r.etag, r.addressData});
                              emit progress(int(m_fetched.size()), m_fetchTotal);
                          }
                      }
                      fetch(std::move(hrefs), std::move(then));
                  });
}

// ---- reconciliation --------------------------------------------------------------------------

CardDavSync::Card CardDavSync::readCard(const QByteArray& bytes) const
{
    // ok stays false for a card that does not parse or has no name, and callers then bring nothing
    // of it into the document.
    Card card;
    const std::optional<CAbonne> contact = VcardReader(m_context).parseCard(bytes);
    if (!contact || contact->name.isEmpty())
        return card;
    // The civility and the UID are taken from the card's raw properties, over whatever the reader
    // put in the contact.
    const QList<CardMapping::Property> properties = CardMapping::properties(bytes);
    card.ok = true;
    card.contact = *contact;
    card.contact.civility = CardMapping::civility(properties);
    card.uid = CardMapping::uid(properties);
    card.bytes = bytes;
    return card;
}

CAbonne CardDavSync::conflictCopy(const Card& card, const CAbonne& local) const
{
    CAbonne copy = card.contact;
    // The server's version appears in the same lists as the contact it conflicts with.
    copy.listsMask = local.listsMask;
    copy.annotation = StringTable::text(20331).arg(
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    return copy;
}

// Records a card and a contact as agreeing. The contact given must be the one that corresponds to
// the card under this ETag, because the next sync compares its fingerprint to tell whether it was
// edited. An empty UID leaves the recorded one in place.
void CardDavSync::setEntry(qsizetype index, const QString& href, const QString& etag, const QString& uid,
                           const CAbonne& contact)
{
    SyncState::Entry& entry = m_state.entries[index];
    entry.href = href;
    entry.etag = etag;
    if (!uid.isEmpty())
        entry.uid = uid;
    entry.fingerprint = CardMapping::fingerprint(contact, m_writer);
    entry.name = contact.name;
    entry.firstName = contact.firstName;
    m_entryIndex.insert(href, index);
}

qsizetype CardDavSync::addEntry(const QString& href, const QString& etag, const QString& uid, const CAbonne& contact)
{
    m_state.entries.append(SyncState::Entry());
    const qsizetype index = m_state.entries.size() - 1;
    setEntry(index, href, etag, uid, contact);
    return index;
}

// The entry is only emptied, not taken out of the list: m_entryIndex and the arrays of reconcile()
// refer to entries by position.
void CardDavSync::dropEntry(const QString& href)
{
    const auto it = m_entryIndex.find(href);
    if (it == m_entryIndex.end())
        return;
    m_state.entries[*it].href.clear(); // removed when the state is compacted at the end
    m_entryIndex.erase(it);
}

// On false the caller drops the card's entry too. An entry left without its contact would look
// like a contact deleted here, and the next sync would delete the card on the server.
bool CardDavSync::insertIntoDocument(const CAbonne& contact)
{
    if (m_document.contacts.size() >= Limits::MaxContacts) {
        ++m_report.notAdded;
        return false;
    }
    m_document.insertContact(contact);
    m_document.modified = true;
    m_changedDocument = true;
    return true;
}

void CardDavSync::reconcile()
{
    if (m_cancelled) {
        fail(20337);
        return;
    }
    // From here on a failure is reported as partial and m_state is not rolled back.
    m_reconciled = true;
    QList<SyncState::Entry>& entries = m_state.entries;
    // Read now, because entries are appended further down.
    const bool firstSync = entries.isEmpty();
    const QList<CAbonne>& contacts = m_document.contacts;
    const qsizetype n = contacts.size();

    // Fingerprints computed by onListed() are reused; they are computed again if the number of
    // contacts no longer fits.
    QList<QByteArray> prints = std::move(m_prints);
    if (prints.size() != n) {
        prints.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            prints[i] = CardMapping::fingerprint(contacts[i], m_writer);
    }

    // Contacts as they were: same fingerprint. Contacts changed here: same name and first name as
    // a card left without its contact, on both sides the only one of that name.
    QList<qsizetype> contactEntry(n, -1);
    // -1 stands for no partner. The two arrays mirror each other, so each match must be written in
    // both.
    QList<qsizetype> entryContact(entries.size(), -1);
    QList<bool> changedHere(entries.size(), false);
    {
        QMultiHash<QByteArray, qsizetype> byPrint;
        for (qsizetype e = 0; e < entries.size(); ++e)
            byPrint.insert(entries[e].fingerprint, e);
        for (qsizetype i = 0; i < n; ++i) {
            // Identical contacts share a fingerprint. Each takes the first entry still free, so
            // two equal contacts and two equal entries form two pairs.
            for (auto it = byPrint.find(prints[i]); it != byPrint.end() && it.key() == prints[i]; ++it) {
                if (entryContact[*it] < 0) {
                    entryContact[*it] = i;
                    contactEntry[i] = *it;
                    break;
                }
            }
        }
        QHash<QString, QList<qsizetype>> contactsByName, entriesByName;
        for (qsizetype i = 0; i < n; ++i) {
            if (contactEntry[i] < 0)
                contactsByName[nameKey(contacts[i])].append(i);
        }
        for (qsizetype e = 0; e < entries.size(); ++e) {
            if (entryContact[e] < 0)
                entriesByName[nameKey(entries[e].name, entries[e].firstName)].append(e);
        }
        for (auto it = entriesByName.constBegin(); it != entriesByName.constEnd(); ++it) {
            const auto found = contactsByName.constFind(it.key());
            // Two leftover contacts of one name would make the pairing a guess. They then count as
            // new here, and the entry as one whose contact was deleted.
            if (it->size() == 1 && found != contactsByName.constEnd() && found->size() == 1) {
                entryContact[it->first()] = found->first();
                contactEntry[found->first()] = it->first();
                changedHere[it->first()] = true;
            }
        }
    }

    // What happens to the document, decided first and applied at once.
    QHash<qsizetype, CAbonne> replaced;
    // Positions in the contact list as it stands before any change; they stay valid because the
    // document is not touched until everything is decided.
    QList<int> removed;
    struct Added
    {
        CAbonne contact;
        QString href; // the entry that follows the contact; empty for none
    };
    QList<Added> added;
    // Bounds the loops over known cards, so that entries added later for new cards are not taken
    // for old ones.
    const qsizetype initialEntries = entries.size();
    // dropEntry() finds nothing until this index is filled, so it must come before the decisions.
    for (qsizetype e = 0; e < initialEntries; ++e)
        m_entryIndex.insert(entries[e].href, e);

    for (qsizetype e = 0; e < initialEntries; ++e) {
        // A copy, since setEntry() and dropEntry() rewrite the element while its old href, ETag
        // and UID are still needed.
        const SyncState::Entry entry = entries[e];
        const qsizetype c = entryContact[e];
        const auto listed = m_listing.constFind(entry.href);
        const auto fetched = m_fetched.constFind(entry.href);
        bool gone = m_complete ? listed == m_listing.constEnd() : m_removed.contains(entry.href);
        bool changedThere = !gone && listed != m_listing.constEnd() && *listed != entry.etag;
        if (changedThere && fetched == m_fetched.constEnd())
            gone = true, changedThere = false; // listed, yet gone when read
        const Card card = changedThere ? readCard(fetched->card) : Card();
        // The ETag that came with the content is preferred, as the card may have changed between
        // listing and reading: listed "5" but fetched "6" records "6". The listed and then the
        // recorded one are fallbacks.
        const QString newEtag = fetched != m_fetched.constEnd() && !fetched->etag.isEmpty() ? fetched->etag
            : listed != m_listing.constEnd() ? *listed : entry.etag;
        // The card as the server has it, which an update patches rather than writing a new one
        // from the contact alone.
        const QByteArray original = fetched != m_fetched.constEnd() ? fetched->card : QByteArray();

        // Unchanged here, so the server's side decides: its deletion or its change is taken over.
        if (c >= 0 && !changedHere[e]) {
            if (gone) {
                removed.append(int(c));
                dropEntry(entry.href);
                ++m_report.deletedLocal;
            } else if (changedThere) {
                if (card.ok) {
                    // Starts from the local contact and lets applyCard() bring the card's content
                    // into it.
                    CAbonne merged = contacts[c];
                    CardMapping::applyCard(merged, card.contact, card.contact.civility);
                    replaced.insert(c, merged);
                    // The fingerprint is taken from the merged contact, which is what the document
                    // will hold, so the next sync finds it unchanged.
                    setEntry(e, entry.href, newEtag, card.uid, merged);
                    ++m_report.changedLocal;
                } else {
                    // Recording the new ETag keeps the same unreadable card from counting as
                    // changed at each sync.
                    entries[e].etag = newEtag; // a card the program cannot read changes nothing here
                }
            }
        } else if (c >= 0) {
            const CAbonne& local = contacts[c];
            // Edited here but deleted there: the edit wins, and the contact goes back under a new
            // card.
            if (gone) {
                dropEntry(entry.href);
                m_pushes.append(Push{Push::Create, local, {}, {}, {}, {}, 0});
            } else if (changedThere && card.ok) {
                // Changed on both sides: the local version stays as it is and goes to the server
                // as a card of its own; the server's version joins the document, marked.
                const CAbonne copy = conflictCopy(card, local);
                // The existing card now belongs to the copy, while the local version gets a new
                // card from the Create below. Both versions end up on both sides.
                setEntry(e, entry.href, newEtag, card.uid, copy);
                added.append(Added{copy, entry.href});
                m_pushes.append(Push{Push::Create, local, {}, {}, {}, {}, 0});
                ++m_report.conflicts;
            } else {
                // newEtag is later sent as If-Match, which ties the update to that version of the
                // card.
                m_pushes.append(Push{Push::Update, local, entry.href, entry.uid, newEtag, original, 0});
            }
        } else {
            if (gone) {
                dropEntry(entry.href);
            } else if (changedThere && card.ok) {
                // Deleted here but changed there: the change wins, nothing is lost.
                setEntry(e, entry.href, newEtag, card.uid, card.contact);
                added.append(Added{card.contact, entry.href});
            } else {
                // Carries the recorded ETag, not a newer one, so the deletion applies to the
                // version last known here and no other.
                m_pushes.append(Push{Push::Delete, {}, entry.href, entry.uid, entry.etag, {}, 0});
            }
        }
    }

    // Contacts new here, and cards new there.
    QList<qsizetype> newLocal;
    QMultiHash<QByteArray, qsizetype> newLocalByPrint;
    for (qsizetype i = 0; i < n; ++i) {
        if (contactEntry[i] < 0) {
            newLocal.append(i);
            newLocalByPrint.insert(prints[i], i);
        }
    }
    // Marks new contacts that have found their card; those still unmarked at the end are sent to
    // the server.
    QList<bool> linked(n, false);
    QStringList newHrefs;
    QHash<QString, Card> newCards;
    for (auto it = m_listing.constBegin(); it != m_listing.constEnd(); ++it) {
        // Entries dropped above are of cards gone from the server, so never listed here.
        if (m_entryIndex.contains(it.key()) || !m_fetched.contains(it.key()))
            continue;
        // A new card that cannot be read gets no entry and no contact.
        const Card card = readCard(m_fetched.value(it.key()).card);
        if (!card.ok)
            continue;
        newHrefs.append(it.key());
        newCards.insert(it.key(), card);
    }
    // A fixed order, because the first card to claim a contact gets it.
    newHrefs.sort();
    // Same preference as for known cards: the ETag read with the content before the listed one.
    const auto etagOf = [this](const QString& href) {
        return m_fetched.value(href).etag.isEmpty() ? m_listing.value(href) : m_fetched.value(href).etag;
    };
    QStringList unmatched;
    for (const QString& href : std::as_const(newHrefs)) {
        const Card& card = newCards[href];
        const QByteArray print = CardMapping::fingerprint(card.contact, m_writer);
        qsizetype same = -1;
        for (auto it = newLocalByPrint.find(print); it != newLocalByPrint.end() && it.key() == print; ++it) {
            // One contact is linked to one card. With two identical cards and one such contact,
            // the second card goes on to the unmatched ones.
            if (!linked[*it]) {
                same = *it;
                break;
            }
        }
        if (same >= 0) {
            // Already the same on both sides (sent by an earlier sync whose answer was lost, or
            // entered on both): only linked.
            linked[same] = true;
            // Neither the document nor the server changes here; the new entry alone records the
            // link.
            addEntry(href, etagOf(href), card.uid, contacts[same]);
        } else {
            unmatched.append(href);
        }
    }

    // A first sync meets the people already on both sides, written differently: the same name
    // under the duplicate search's comparison (case, accents, spaces), with a phone in the same
    // international form or an e-mail in common, or the only one of that name on each side.
    const DuplicateFinder finder(m_countryTable ? *m_countryTable : emptyCountries(), m_homeCountryId);
    QHash<QString, qsizetype> personOf; // href -> the contact it is
    // Later syncs skip this search, and a new card whose fingerprint matches no new contact joins
    // the document as a contact of its own.
    if (firstSync && !unmatched.isEmpty()) {
        QHash<QByteArray, QList<qsizetype>> localsByName;
        for (const qsizetype i : std::as_const(newLocal)) {
            if (linked[i])
                continue;
            // The finder may give several name keys for a contact, which is then filed under each
            // of them.
            for (const QByteArray& key : finder.keysOf(contacts[i]).names)
                localsByName[key].append(i);
        }
        // How many unmatched cards share a name key; the match by name alone below needs a count
        // of 1 for each key of the card.
        QHash<QByteArray, int> cardsByName;
        QHash<QString, QList<QByteArray>> cardNames;
        for (const QString& href : std::as_const(unmatched)) {
            const QList<QByteArray> names = finder.keysOf(newCards[href].contact).names;
            cardNames.insert(href, names);
            for (const QByteArray& key : names)
                ++cardsByName[key];
        }
        // Keeps a contact from being merged with two cards.
        QList<bool> taken(n, false);
        for (const QString& href : std::as_const(unmatched)) {
            const CAbonne& person = newCards[href].contact;
            QList<qsizetype> candidates;
            bool uniqueName = true;
            for (const QByteArray& key : cardNames.value(href)) {
                const QList<qsizetype> locals = localsByName.value(key);
                for (const qsizetype i : locals) {
                    if (!candidates.contains(i))
                        candidates.append(i);
                }
                uniqueName = uniqueName && cardsByName.value(key) == 1;
            }
            qsizetype chosen = -1;
            for (const qsizetype i : std::as_const(candidates)) {
                if (taken[i])
                    continue;
                const QList<DuplicateReason> reasons = finder.compare(contacts[i], person);
                // A phone or e-mail in common settles the matter, even when several people bear
                // the name; the first such candidate is taken.
                const bool detail = std::any_of(reasons.cbegin(), reasons.cend(), [](const DuplicateReason& r) {
                    return r.kind == DuplicateReason::SamePhone || r.kind == DuplicateReason::SimilarPhone
                        || r.kind == DuplicateReason::SameEmail;
                });
                if (detail) {
                    chosen = i;
                    break;
                }
            }
            // One Anne Roy on each side is paired even with no number in common. Two cards of that
            // name make uniqueName false, and then only a shared phone or e-mail can pair them.
            if (chosen < 0 && uniqueName && candidates.size() == 1 && !taken[candidates.first()])
                chosen = candidates.first();
            if (chosen >= 0) {
                taken[chosen] = true;
                personOf.insert(href, chosen);
            }
        }
    }
    for (const QString& href : std::as_const(unmatched)) {
        const Card& card = newCards[href];
        const QString etag = etagOf(href);
        const auto person = personOf.constFind(href);
        if (person != personOf.constEnd()) {
            const qsizetype i = *person;
            linked[i] = true;
            CAbonne merged = contacts[i];
            // The contact is replaced, and counted as changed, only when mergeCard() returns true.
            if (CardMapping::mergeCard(merged, card.contact, card.contact.civility, &finder)) {
                replaced.insert(i, merged);
                ++m_report.changedLocal;
            }
            // Records the card's own content rather than the merged contact's, because that is
            // what the server holds until the update below is accepted; setEntry() then records
            // the merged contact.
            addEntry(href, etag, card.uid, card.contact);
            // No upload when the card already says the same as the merged contact.
            if (CardMapping::fingerprint(merged, m_writer) != CardMapping::fingerprint(card.contact, m_writer))
                m_pushes.append(Push{Push::Update, merged, href, card.uid, etag, card.bytes, 0});
            continue;
        }
        // Entered before the contact is in the document; if the document turns out to be full, the
        // entry is dropped again below.
        addEntry(href, etag, card.uid, card.contact);
        added.append(Added{card.contact, href});
    }
    // Contacts without any card on the server: each becomes a new one.
    for (const qsizetype i : std::as_const(newLocal)) {
        if (!linked[i])
            m_pushes.append(Push{Push::Create, contacts[i], {}, {}, {}, {}, 0});
    }

    // Apply: contacts whose name did not change stay in place; the others move.
    QList<CAbonne> moved;
    for (auto it = replaced.constBegin(); it != replaced.constEnd(); ++it) {
        CAbonne& current = m_document.contacts[it.key()];
        if (current.name == it->name && current.firstName == it->firstName) {
            current = *it;
        } else {
            // A changed name means taking the contact out and inserting it again, so its position
            // joins those to remove.
            moved.append(*it);
            removed.append(int(it.key()));
        }
    }
    if (!replaced.isEmpty() || !removed.isEmpty())
        m_changedDocument = true;
    // Before any insertion, which would shift the positions collected above. It also frees room
    // before insertIntoDocument() checks the limit.
    if (!removed.isEmpty())
        m_document.removeContacts(removed);
    // Inserted without the limit check: these contacts were in the document a moment ago, so its
    // size does not exceed what it was.
    for (const CAbonne& contact : std::as_const(moved))
        m_document.insertContact(contact);
    // Here the limit does apply, since these contacts are additional.
    for (const Added& a : std::as_const(added)) {
        if (insertIntoDocument(a.contact)) {
            // A conflict's second version is counted as a conflict, not as a new contact.
            if (a.contact.annotation.isEmpty())
                ++m_report.addedLocal;
        } else {
            dropEntry(a.href);
        }
    }
    if (m_changedDocument)
        m_document.modified = true;

    m_pushTotal = int(m_pushes.size());
    // Progress starts again from zero, now counting pushes instead of cards read.
    emit progress(0, m_pushTotal);
    pushNext();
}

// ---- sending ---------------------------------------------------------------------------------

void CardDavSync::pushNext()
{
    // One push is under way at a time. pushReply() calls back here after each answer, so a cancel
    // takes effect between two cards and the entries are up to date before the next request.
    if (m_cancelled) {
        fail(20337);
        return;
    }
    if (m_pushes.isEmpty()) {
        confirmToken();
        return;
    }
    Push push = m_pushes.takeFirst();
    CardDavClient::Headers headers;
    QByteArray method = "PUT";
    QByteArray body;
    if (push.kind == Push::Create) {
        // Made at sending time, so a retry after a name clash passes here again and gets another
        // UID and file name.
        push.uid = Vcard30Writer::newUid();
        push.href = m_addressBook.path(QUrl::FullyDecoded) + push.uid + QStringLiteral(".vcf");
        // Makes the server answer 412 when the name exists, so that creating a card cannot
        // overwrite another.
        headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    } else {
        // The server answers 412 if the card is no longer the version read, and pushReply() then
        // settles the conflict.
        if (!push.etag.isEmpty())
            headers.append(qMakePair(QByteArray("If-Match"), push.etag.toUtf8()));
        if (push.kind == Push::Delete)
            method = "DELETE";
    }
    if (push.kind == Push::Update) {
        bool changed = true;
        // Works on the card as it was fetched and reports through changed whether anything differs
        // from it.
        body = CardMapping::patchedCard(push.original, push.contact, push.uid, m_cardWriter, m_context, &changed);
        if (!changed) {
            // The card already says all the contact does: it is not written again.
            const auto it = m_entryIndex.constFind(push.href);
            // The contact's fingerprint is recorded even without an upload, so the next sync does
            // not take it for edited again. The report does not count it as changed on the server.
            if (it != m_entryIndex.constEnd())
                setEntry(*it, push.href, push.etag, push.uid, push.contact);
            ++m_pushed;
            emit progress(m_pushed, m_pushTotal);
            // From the event loop: a long run of such cards must not grow the stack.
            QMetaObject::invokeMethod(this, &CardDavSync::pushNext, Qt::QueuedConnection);
            return;
        }
    } else if (push.kind == Push::Create) {
        body = m_cardWriter.card(push.contact, push.uid);
    }
    // Without this the client would label the body as XML.
    if (push.kind != Push::Delete)
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/vcard; charset=utf-8")));
    // The lambda keeps its own copy of the push, now with its UID and href, as the local one is
    // gone when the answer comes.
    m_client.send(method, urlOf(push.href), body, headers,
                  [this, push](const CardDavClient::Reply& reply) { pushReply(push, reply); });
}

// Settles one answer. What concerns a single card, such as a clash or a deletion there, is
// resolved and the queue goes on; a lost connection, a refused login or a server error ends the
// sync.
void CardDavSync::pushReply(const Push& push, const CardDavClient::Reply& reply)
{
    if (m_cancelled || reply.transportFailed() || reply.status == 401 || reply.status >= 500) {
        // Pushes not yet made stay as they are here: the next sync sees them again.
        failFrom(reply);
        return;
    }
    // May be empty, as a server need not send an ETag after an upload; confirmToken() fills it in
    // when it can.
    const QString etag = QString::fromUtf8(reply.headers.value("etag"));
    const auto next = [this] {
        ++m_pushed;
        emit progress(m_pushed, m_pushTotal);
        pushNext();
    };

    if (reply.success()) {
        // Notes what this sync did on the server, so that confirmToken() can tell its own changes
        // from those of others.
        if (push.kind == Push::Delete) {
            m_deletedHere.insert(push.href);
            m_writtenHere.remove(push.href);
        } else {
            m_writtenHere.insert(push.href, etag);
        }
        switch (push.kind) {
        case Push::Create:
            // Entries follow the server's acceptance, not the sending: a contact whose upload did
            // not succeed still looks new or changed at the next sync.
            addEntry(push.href, etag, push.uid, push.contact);
            ++m_report.addedRemote;
            break;
        case Push::Update: {
            const auto it = m_entryIndex.constFind(push.href);
            if (it != m_entryIndex.constEnd())
                setEntry(*it, push.href, etag, push.uid, push.contact);
            ++m_report.changedRemote;
            break;
        }
        case Push::Delete:
            dropEntry(push.href);
            ++m_report.deletedRemote;
            break;
        }
        next();
        return;
    }

    // Three attempts in all, with retries at 0, 1 and 2; a third 412 falls through to failFrom()
    // at the end.
    if (push.kind == Push::Create && reply.status == 412 && push.retries < 2) {
        // That name is taken on the server: another one.
        Push again = push;
        ++again.retries;
        m_pushes.prepend(again);
        pushNext();
        return;
    }
    // The card is gone already, which is what was wanted. The report does not count it, since this
    // sync did not delete it.
    if (reply.status == 404 && push.kind == Push::Delete) {
        dropEntry(push.href);
        next();
        return;
    }
    if (reply.status == 404 && push.kind == Push::Update) {
        // Deleted on the server meanwhile: the local contact goes back as a new card.
        dropEntry(push.href);
        // Takes the place of the update in the progress count, which is why next() is not called
        // here.
        m_pushes.prepend(Push{Push::Create, push.contact, {}, {}, {}, {}, 0});
        pushNext();
        return;
    }
    if (reply.status == 412 && push.kind != Push::Create) {
        // Changed on the server since it was read: never overwritten blindly.
        fetchOne(push, [this, push, next](const QString& serverEtag, const Card& card) {
            // Looked up when the answer arrives rather than captured, so that it reflects the
            // entries as they are then.
            const auto it = m_entryIndex.constFind(push.href);
            // The card has vanished or cannot be read: nothing changes here, and the queue goes
            // on.
            if (!card.ok || it == m_entryIndex.constEnd()) {
                next();
                return;
            }
            // Deleted here but changed there: as in reconcile(), the change wins and the contact
            // comes back.
            if (push.kind == Push::Delete) {
                setEntry(*it, push.href, serverEtag, card.uid, card.contact);
                if (insertIntoDocument(card.contact))
                    ++m_report.addedLocal;
                else
                    dropEntry(push.href);
            } else {
                // The same outcome as a conflict seen in reconcile(): the server's version joins
                // the document, marked, and keeps the card.
                const CAbonne copy = conflictCopy(card, push.contact);
                setEntry(*it, push.href, serverEtag, card.uid, copy);
                if (!insertIntoDocument(copy))
                    dropEntry(push.href);
                ++m_report.conflicts;
                // Put at the front so that next() sends the local version right away, as a card of
                // its own.
                m_pushes.prepend(Push{Push::Create, push.contact, {}, {}, {}, {}, 0});
            }
            next();
        });
        return;
    }
    // Refusals with no rule of their own, such as a 403, end the sync.
    failFrom(reply);
}

void CardDavSync::confirmToken()
{
    // Set before the last request, whose failure costs the token and not the success of the sync.
    m_report.outcome = Report::Outcome::Done;
    // If nothing was written or deleted on the server, the token from the listing is still current
    // and can be stored as it is.
    if (m_newToken.isEmpty() || (m_writtenHere.isEmpty() && m_deletedHere.isEmpty())) {
        if (!m_newToken.isEmpty())
            m_state.syncToken = m_newToken;
        finish();
        return;
    }
    // The token read before this sync's own changes would stay behind them, and a server may
    // leave out of a later report a card made after a token and deleted since (a phone deleting
    // what this sync sent). The token is taken after them, once the changes since the first
    // one are all known to be this sync's own; anything else, and the next sync lists all.
    m_client.send("REPORT", m_addressBook, DavXml::syncCollection(m_newToken), {{"Depth", "0"}},
                  [this](const CardDavClient::Reply& reply) {
                      const DavXml::MultiStatus status =
                          reply.status == 207 ? DavXml::parse(reply.body) : DavXml::MultiStatus();
                      // Holds while every change seen belongs to this sync; the first foreign one
                      // ends the loop.
                      bool ours = status.valid && !status.syncToken.isEmpty();
                      const QString book = m_addressBook.path(QUrl::FullyDecoded);
                      for (const DavXml::Response& r : status.responses) {
                          if (!ours)
                              break;
                          if (r.href.isEmpty() || r.href.endsWith(u'/') || !r.href.startsWith(book))
                              continue;
                          const bool removed = r.status == 404 || (!r.found && r.status >= 400);
                          if (removed) {
                              // A deletion made by someone else since the listing would be missed
                              // if the new token were kept.
                              ours = m_deletedHere.contains(r.href);
                              continue;
                          }
                          const auto written = m_writtenHere.constFind(r.href);
                          // A card this sync did not write, so someone else did.
                          if (written == m_writtenHere.constEnd()) {
                              ours = false;
                          } else if (written->isEmpty()) {
                              // The server gave no ETag with its answer to the upload: this is it.
                              const auto entry = m_entryIndex.constFind(r.href);
                              if (entry != m_entryIndex.constEnd() && m_state.entries[*entry].etag.isEmpty())
                                  m_state.entries[*entry].etag = r.etag;
                          } else {
                              // Written as "7" and listed as "7" means nobody touched it since;
                              // another ETag means a later change by someone else.
                              ours = *written == r.etag;
                          }
                      }
                      // An empty token makes the next sync ask for a complete listing, which costs
                      // time but misses nothing.
                      m_state.syncToken = ours ? status.syncToken : QString();
                      finish();
                  });
}

// Reads the server's current version of a card after a refused push. A 404 reaches then() as a
// card that is not ok; another failure ends the sync, and then() is not called.
void CardDavSync::fetchOne(const Push& push, std::function<void(const QString& etag, const Card& card)> then)
{
    m_client.send("GET", urlOf(push.href), {}, {},
                  [this, then = std::move(then)](const CardDavClient::Reply& reply) {
                      if (reply.status == 404) {
                          then({}, Card());
                          return;
                      }
                      if (!reply.success()) {
                          failFrom(reply);
                          return;
                      }
                      // The ETag and the content come from one answer, so they belong to the same
                      // version.
                      then(QString::fromUtf8(reply.headers.value("etag")), readCard(reply.body));
                  });
}

// The way out for every end of a sync. The m_running test makes a second call do nothing, so
// finished is emitted once for each start().
void CardDavSync::finish()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_deadline)
        m_deadline->stop();
    m_report.addressBookName = CardDavClient::printable(m_report.addressBookName);
    // Only the report's copy is altered; m_state keeps the exact address, which list() compares at
    // the next sync. The larger limit leaves room for a long address.
    m_report.addressBookUrl = CardDavClient::printable(m_report.addressBookUrl, 2000);
    m_stateBefore = SyncState();
    // Takes out what dropEntry() emptied. Positions shift, so m_entryIndex is cleared right after.
    m_state.entries.removeIf([](const SyncState::Entry& entry) { return entry.href.isEmpty(); });
    m_entryIndex.clear();
    // Comes last, when everything is settled, because a receiver may start another sync from its
    // slot.
    emit finished(m_report);
}
