// The RAR repair program's main window: the RAR options, the options record for the engine,
// the encryption question, the default output directory, the free-space rule, the engine's
// messages and the result window.
#pragma once

#include <QStringList>

#include "ZARNMainForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zeko::app {

class TMainForm : public TZARNMainForm {
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void GetRepairOptionsStruct(TOptionsStruct *options) override;

    QCheckBox *chkFastRecovery, *chkRecreateMainHead, *chkRepairVolume, *chkRepairSolid, *chkEncrypted;
    QLineEdit *txtPassword;
    QLabel *labStage;

    const QStringList &Reports() const { return FReports; }

protected:
    bool HandleEngineMessage(uint32_t code, uintptr_t argument) override;
    QString GetDefaultDstFile(const QString &source) override;
    bool IsDstFile() override { return false; }
    bool HasSpaceForDst(const QString &source, const QString &destination) override;
    bool TempDirExists(const QString &directory) override;
    bool HasSpaceForTemp(const QString &source, const QString &directory) override;
    int32_t ExecuteRepair(const QString &source, const QString &destination) override;
    void BeginRepair(const QString &source, const QString &destination) override;
    void EndRepair() override;
    void BeforeBatch() override;
    QString GetSuccessMessage(const QString &source, const QString &destination) override;
    std::unique_ptr<QDialog> CreateResultForm(const QString &message) override;
    bool CanOpenDst() override { return true; }
    void InitProduct() override;
    void DoneProduct() override;
    void LoadTexts(const IniFile &reader) override;
    void ApplyTexts() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void WriteSettingInfo(QStringList &lines) override;

private:
    void AskEncrypted(const QString &question);
    bool HasSpaceFor(const QString &source, const QString &target);
    void ShowStage();

    QStringList FReports;
    int FObjCount = 0;
    int FColCount = 0;
    uint32_t FStage = 0;  // the stage the engine reported last; 0 before the first repair
    QString FTempDir;
    QString FPassword;
};

}  // namespace zeko::app
