// The worker that runs one repair: it calls the engine once and ends when the engine
// returns. Abort questions are answered here; every other engine message is handed to the
// main window synchronously, so that pointer arguments stay valid while the window copies
// them.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>

#include "zeko/engine.h"

namespace zeko::app {

class TZARNMainForm;

class TZARNMainThread : public QThread {
public:
    // Takes the options the window shows now.
    TZARNMainThread(TZARNMainForm *mainForm, QString srcFile, QString dstFile);

    int32_t IsSuccessful() const { return FSuccessful; }
    void Terminate() { m_terminated.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return m_terminated.load(std::memory_order_relaxed); }
    TZARNMainForm *MainForm() const { return FMainForm; }

protected:
    void run() override;
    virtual int32_t DoRepair(const QString &source, const QString &destination, const TOptionsStruct *options) = 0;

private:
    TZARNMainForm *FMainForm;
    QString FSrcFile;
    QString FDstFile;
    TOptionsStruct FOptionsStruct{};
    std::atomic<int32_t> FSuccessful{0};
    std::atomic<bool> m_terminated{false};
};

class TMainThread final : public TZARNMainThread {
public:
    using TZARNMainThread::TZARNMainThread;

protected:
    int32_t DoRepair(const QString &source, const QString &destination, const TOptionsStruct *options) override;
};

// The engine callback of the program.
int32_t MainThreadCallback(uint32_t code, uintptr_t argument, void *userData);

}  // namespace zeko::app
