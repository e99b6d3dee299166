/*
 * Runs one engine call on the worker thread and routes the engine's messages back to the window.
 * The worker passes the address of a pointer to itself as the callback's user data. The callback
 * answers abort queries from the stop flag and drops data ticks. Every other message holds the
 * worker until the window has handled it.
 */
#include "ZARNMainThread.h"

#include <QMetaObject>

#include "CallEngine.h"
#include "ZARNMainForm.h"

namespace zeko::app {

TZARNMainThread::TZARNMainThread(TZARNMainForm *mainForm, QString srcFile, QString dstFile)
    : FMainForm(mainForm), FSrcFile(std::move(srcFile)), FDstFile(std::move(dstFile)) {
    // Options are taken on the constructing thread. A null window leaves them zero-initialised.
    if (FMainForm) FMainForm->GetRepairOptionsStruct(&FOptionsStruct);
}

void TZARNMainThread::run() { FSuccessful = DoRepair(FSrcFile, FDstFile, &FOptionsStruct); }

int32_t TMainThread::DoRepair(const QString &source, const QString &destination, const TOptionsStruct *options) {
    TZARNMainThread *self = this;  // lives until the engine has returned
    return CallEngine(reinterpret_cast<const ZekoChar *>(source.utf16()), options, 0,
                      reinterpret_cast<const ZekoChar *>(destination.utf16()), &MainThreadCallback, &self);
}

int32_t MainThreadCallback(uint32_t code, uintptr_t argument, void *userData) {
    // There are two levels of indirection: userData points at DoRepair's local self, not at the
    // thread.
    TZARNMainThread *thread = *static_cast<TZARNMainThread **>(userData);
    switch (code) {
        // Returning -1 tells the engine to stop, once Terminate has been called.
        case MSG_QUERY_ABORT: return thread->Terminated() ? -1 : 0;
        case MSG_DATA_TICK: return 0;
        default: break;
    }
    if (TZARNMainForm *form = thread->MainForm()) {
        // Blocks until the window has handled the message on its own thread.
        QMetaObject::invokeMethod(
            form, [form, code, argument] { form->DispatchEngineMessage(code, argument); }, Qt::BlockingQueuedConnection);
    }
    return 0;
}

}  // namespace zeko::app
