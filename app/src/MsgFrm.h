// The result window: a message in light HTML and, for a repair, the table of recoverable
// items read from the report on demand.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableView;

namespace zeko::app {

class TZARNMsgForm : public QDialog {
public:
    TZARNMsgForm(QWidget *owner, const QString &message);

    QLabel *labMsg;
    QPushButton *btnClose;

protected:
    QLabel *m_icon;
};

// Rows of the report: the first columnCount entries are the titles, then the cells row by
// row; a partial row at the end is not shown.
class ReportModel : public QAbstractTableModel {
public:
    ReportModel(const QStringList &reports, int columnCount, QObject *parent)
        : QAbstractTableModel(parent), m_reports(reports), m_columns(columnCount) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList &m_reports;
    int m_columns;
};

class TMsgForm : public TZARNMsgForm {
public:
    TMsgForm(QWidget *owner, const QString &message, const QStringList &reports, int columnCount);

    QTableView *ReportList;
};

}  // namespace zeko::app
