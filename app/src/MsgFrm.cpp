/*
 * Builds the result dialogs. TZARNMsgForm places an information icon beside a rich-text message
 * whose links go to ShellOpen, above a close button that rejects the dialog. TMsgForm adds a table
 * fed by ReportModel, which reads one flat list as column titles followed by cells row by row. It
 * slides that table into the base layout between the message and the buttons.
 */
#include "MsgFrm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "SpecStrings.h"
#include "StandardResStrings.h"
#include "ZARNStrings.h"
#include "ZARNUtils.h"

namespace zeko::app {

TZARNMsgForm::TZARNMsgForm(QWidget *owner, const QString &message) : QDialog(owner) {
    setWindowTitle(StandardText(QStringLiteral("CaptionInformation")));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_icon->setAlignment(Qt::AlignTop);
    labMsg = new QLabel(message, this);
    labMsg->setTextFormat(Qt::RichText);
    labMsg->setWordWrap(true);
    connect(labMsg, &QLabel::linkActivated, this, [this](const QString &link) { ShellOpen(this, link); });
    top->addWidget(m_icon);
    top->addWidget(labMsg, 1);
    layout->addLayout(top);
    btnClose = new QPushButton(ZarnStr(SCloseCaption), this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    AddHelpKey(this);
}

int ReportModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || m_columns <= 0) return 0;
    // The first m_columns entries are titles, so one row is subtracted, and the division drops a
    // partial last row: 3 columns and 10 entries give 10 / 3 - 1 = 2 rows.
    return std::max(0, static_cast<int>(m_reports.size() / m_columns) - 1);
}

int ReportModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : std::max(0, m_columns); }

QVariant ReportModel::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // Cells start after the titles: row 0, column 2 with 3 columns reads entry (0 + 1) * 3 + 2 =
    // 5.
    const qsizetype at = static_cast<qsizetype>(index.row() + 1) * m_columns + index.column();
    return at < m_reports.size() ? m_reports[at] : QString();
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return section < m_reports.size() ? m_reports[section] : QString();
}

TMsgForm::TMsgForm(QWidget *owner, const QString &message, const QStringList &reports, int columnCount)
    : TZARNMsgForm(owner, message + SpecStr(SShowReparationReport)) {
    setWindowTitle(SpecStr(SRepairSuccessTitle));
    ReportList = new QTableView(this);
    ReportList->setModel(new ReportModel(reports, columnCount, ReportList));
    ReportList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ReportList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ReportList->verticalHeader()->hide();
    ReportList->setMinimumSize(880, 260);
    if (columnCount > 0) {
        // Each column first gets an equal share of the 880-pixel minimum, but at least 90. The
        // first, second and last columns are then fixed, so with 4 columns only column 2 keeps 880
        // / 4 = 220. With one column, the last setting, 135, wins.
        const int width = std::max(90, ReportList->minimumWidth() / columnCount);
        for (int c = 0; c < columnCount; ++c) ReportList->setColumnWidth(c, width);
        ReportList->setColumnWidth(0, 50);
        if (columnCount > 1) ReportList->setColumnWidth(1, 150);
        ReportList->setColumnWidth(columnCount - 1, 135);
    }
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    // The base layout holds the message row at 0 and the buttons at 1. These three insertions give
    // message, spacing, table, spacing, buttons.
    layout->insertSpacing(1, 10);
    layout->insertWidget(2, ReportList, 1);
    layout->insertSpacing(3, 15);
}

}  // namespace zeko::app
