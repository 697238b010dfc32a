#pragma once
// The proxy checker: ten threads take the lines of a list of proxy servers ("host:port") one by
// one and fetch a known page through each; the servers whose answer carries the page's marker
// word pass. The check list, the next line and the progress belong to the checker and its own
// lock, so the threads never wait for the main thread; what they find reaches the observers
// through queued signals, in the order the checks finish.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace hv {

// A page to fetch through each server and a word that only that page's answer holds. They go
// together: a test puts a page of its own here.
struct ProxyCheckTarget {
    QString url;
    QString marker; // compared as written, letter case included
};
ProxyCheckTarget defaultproxychecktarget();

struct ProxyCheckOptions {
    int proxytimeoutms = 20000; // read time-out of each check (proxy_timeout_ms)
    ProxyCheckTarget target = defaultproxychecktarget();
};

class ProxyChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int threadcount = 10;

    explicit ProxyChecker(QObject* parent = nullptr);
    // Stops a check going on and waits a while for its threads; a thread still in a request
    // after that ends on its own and reports nothing more.
    ~ProxyChecker() override;

    // The pasted list made ready for a check: each line without blanks and tabs at its ends,
    // lines of 4 characters or fewer left out.
    static QStringList preparechecklist(const QStringList& lines);

    // Starts threadcount threads over the list and returns how many started; 0, and nothing
    // changes, while a thread of the last check still runs.
    int start(const QStringList& checklist, const ProxyCheckOptions& options);
    // A thread of the last check still runs.
    bool busy() const;
    int runningthreads() const;
    // No further line is handed out and requests under way are cut short; what they would
    // have found is not reported.
    void stop();
    // Waits up to timeoutms for the threads of the last check; true when none runs.
    bool wait(int timeoutms);

signals:
    // A server that passed, the line as it was handed out.
    void passed(const QString& line);
    // After each tested server: its place among the finished checks (from 1) and the number
    // of lines in the check list. A line that names no server counts in neither.
    void progress(int done, int total);
    // The last thread of a check has ended.
    void finished();

private:
    struct Check;
    static void run(std::shared_ptr<Check> check);
    std::shared_ptr<Check> check_;
};

} // namespace hv
