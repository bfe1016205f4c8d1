pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

// One invoice written on a full page. Nothing is stored before save, except
// what the payments section records at once; back discards the edits.
Page {
    id: page
    objectName: "invoiceFormScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)

    // The stored invoice's uuid; empty for a new invoice.
    property string invoice
    // For a new invoice only.
    property string presetProjectUuid

    title: form.title

    InvoiceFormController {
        id: form
        onSaved: page.close()
    }
    ReportToasts { source: form }
    Component.onCompleted: {
        form.open(page.invoice, page.presetProjectUuid)
        discountField.text = form.discountText
        discountField.lastText = discountField.text
    }

    function close() { if (page.StackView.view) page.StackView.view.pop() }
    function addItem() { FinanceSheets.showInvoiceItemSheet(page, form) }
    function addPayment() {
        FinanceSheets.showIncomeForm(page, {presetInvoiceUuid: form.invoiceUuid,
                                            presetProjectUuid: form.projectValue ? form.projectValue : ""})
    }
    function tapPayment(uuid, transfer) {
        if (!transfer) {
            FinanceSheets.showIncomeForm(page, {existing: uuid})
            return
        }
        FinanceSheets.confirmAndRemoveIncome(page, uuid)
    }

    component MoneyLine: RowLayout {
        property string caption
        property string amount
        property color amountColor: AppTheme.onSurface
        property bool bold: false
        Layout.fillWidth: true
        AppText {
            Layout.fillWidth: true
            text: parent.caption
            role: AppText.Body
            font.weight: parent.bold ? Font.Bold : Font.Normal
            color: AppTheme.onSurface
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            text: parent.amount
            role: AppText.Body
            font.weight: parent.bold ? Font.Bold : Font.Normal
            color: parent.amountColor
        }
    }

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            // The bar's actions stay beside the page body, not in the window's corners.
            x: PageFrameMetrics.frameInset(parent.width)
            width: PageFrameMetrics.frameWidth(parent.width)
            height: parent.height
            spacing: 4
            IconButton {
                objectName: "backButton"
                iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                onClicked: page.close()
            }
            Text {
                Layout.fillWidth: true
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            // Both hand over the invoice of the current values, saved or not.
            CopyIconButton {
                objectName: "copyInvoiceButton"
                size: 22
                tooltip: Localization.t("finance.share_invoice")
                copyText: function () { return form.invoiceAsText() }
            }
            PdfExportButton {
                objectName: "pdfInvoiceButton"
                onPressed: form.exportPdf()
            }
            TextButton {
                objectName: "appBarSaveButton"
                text: Localization.t("common.save")
                onClicked: form.save()
            }
        }
    }

    PageFrame {
        anchors.fill: parent

        Flickable {
            id: flick
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: 16
                y: 20
                width: flick.width - 32
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("finance.invoice_number") }
                        AppTextField {
                            objectName: "invoiceNumberField"
                            Layout.fillWidth: true
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            horizontalAlignment: TextInput.AlignLeft
                            text: form.number
                            onTextEdited: form.number = text
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("projects.status") }
                        OptionPicker {
                            objectName: "invoiceStatusPicker"
                            Layout.fillWidth: true
                            title: Localization.t("projects.status")
                            options: form.statusOptions
                            value: form.status
                            labelOf: v => FinanceVocab.statusLabel(v)
                            onPicked: v => form.status = v
                        }
                    }
                }

                FieldLabel { text: Localization.t("projects.client") }
                SearchablePicker {
                    objectName: "invoiceClientPicker"
                    Layout.fillWidth: true
                    title: Localization.t("projects.client")
                    options: form.clientOptions
                    value: form.clientValue
                    onPicked: v => form.clientValue = v
                }
                FieldLabel { text: Localization.t("tasks.project") }
                SearchablePicker {
                    objectName: "invoiceProjectPicker"
                    Layout.fillWidth: true
                    title: Localization.t("tasks.project")
                    options: form.projectOptions
                    value: form.projectValue
                    onPicked: v => form.projectValue = v
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("finance.issue_date") }
                        OutlinedButton {
                            objectName: "issueDateButton"
                            Layout.fillWidth: true
                            iconName: "event"
                            text: form.issueDateText
                            onClicked: Ui.pickDate(page, form.issueDate, picked => { if (picked && page.visible) form.issueDate = picked })
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("finance.due_date") }
                        OutlinedButton {
                            objectName: "dueDateButton"
                            Layout.fillWidth: true
                            iconName: "event"
                            text: form.dueDateText
                            onClicked: Ui.pickDate(page, form.dueDate ? form.dueDate : undefined,
                                                   picked => { if (picked && page.visible) form.dueDate = picked })
                        }
                    }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: Localization.t("finance.items")
                    actionLabel: Localization.t("finance.add_item")
                    onAction: page.addItem()
                }

                ColumnLayout {
                    objectName: "quickAddBlock"
                    Layout.fillWidth: true
                    visible: !!form.projectValue && form.chips.length > 0
                    spacing: 6
                    AppText {
                        text: Localization.t("finance.quick_add")
                        role: AppText.Caption
                        color: AppTheme.alpha(AppTheme.onSurface, 55)
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: form.chips
                            delegate: OutlinedButton {
                                id: chip
                                required property var modelData
                                required property int index
                                objectName: "quickChip_" + index
                                enabled: chip.modelData.enabled
                                iconName: chip.modelData.iconName
                                text: chip.modelData.label
                                onClicked: form.addChip(chip.index)
                            }
                        }
                    }
                }

                OutlinedButton {
                    objectName: "emptyAddItemButton"
                    Layout.fillWidth: true
                    visible: form.itemCount === 0
                    iconName: "add"
                    text: Localization.t("finance.add_item")
                    onClicked: page.addItem()
                }
                AppCard {
                    Layout.fillWidth: true
                    visible: form.itemCount > 0
                    padding: 0
                    implicitHeight: itemColumn.implicitHeight
                    Column {
                        id: itemColumn
                        width: parent.width
                        Repeater {
                            model: form.items
                            delegate: Item {
                                id: line
                                required property int index
                                required property string title
                                required property string detailText
                                required property string amountText
                                width: itemColumn.width
                                height: 60
                                Rectangle {
                                    visible: line.index > 0
                                    width: parent.width
                                    height: 1
                                    color: AppTheme.hairline
                                }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 14
                                    anchors.rightMargin: 6
                                    spacing: 8
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        AppText {
                                            Layout.fillWidth: true
                                            text: line.title
                                            role: AppText.Body
                                            color: AppTheme.onSurface
                                            elide: Text.ElideRight
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                        AppText {
                                            Layout.fillWidth: true
                                            text: line.detailText
                                            role: AppText.Caption
                                            color: AppTheme.alpha(AppTheme.onSurface, 55)
                                            horizontalAlignment: Text.AlignLeft
                                        }
                                    }
                                    AppText {
                                        text: line.amountText
                                        role: AppText.Body
                                        font.weight: Font.DemiBold
                                        color: AppTheme.onSurface
                                    }
                                    IconButton {
                                        objectName: "removeItem_" + line.index
                                        iconName: "close"
                                        iconSize: 18
                                        onClicked: form.removeItem(line.index)
                                    }
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("finance.discount") + " (" + Localization.t("common.toman") + ")" }
                        MoneyField {
                            id: discountField
                            objectName: "discountField"
                            Layout.fillWidth: true
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            horizontalAlignment: TextInput.AlignLeft
                            onTextChanged: form.discountText = text
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("finance.tax_percent") + " (%)" }
                        IntField {
                            objectName: "taxField"
                            Layout.fillWidth: true
                            maxDigits: 3
                            persianDigits: Localization.rtl
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            horizontalAlignment: TextInput.AlignLeft
                            text: form.taxText
                            onTextChanged: form.taxText = text
                        }
                    }
                }

                FieldLabel { text: Localization.t("timer.note") }
                LimitedTextArea {
                    objectName: "invoiceNotesField"
                    Layout.fillWidth: true
                    minimumLines: 2
                    maximumLines: 4
                    showCounter: false
                    text: form.notes
                    onTextChanged: form.notes = text
                }

                AppCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 8
                        MoneyLine { caption: Localization.t("finance.subtotal"); amount: form.subtotalText }
                        RowLayout {
                            Layout.fillWidth: true
                            AppText {
                                Layout.fillWidth: true
                                text: Localization.t("finance.total")
                                role: AppText.TitleMedium
                                font.weight: Font.Bold
                                color: AppTheme.onSurface
                                horizontalAlignment: Text.AlignLeft
                            }
                            AppText {
                                objectName: "invoiceTotalText"
                                text: form.totalText
                                role: AppText.Heading
                                font.weight: Font.Bold
                                color: AppTheme.primary
                            }
                        }
                    }
                }

                AppText {
                    Layout.fillWidth: true
                    visible: form.isNew
                    text: Localization.t("finance.payments_after_save")
                    role: AppText.Caption
                    color: AppTheme.alpha(AppTheme.onSurface, 55)
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }

                InvoicePaymentsSection {
                    objectName: "paymentsSection"
                    Layout.fillWidth: true
                    visible: !form.isNew
                    form: form
                    onAddPayment: page.addPayment()
                    onPaymentTapped: (uuid, transfer) => page.tapPayment(uuid, transfer)
                    onTransferSurplus: FinanceSheets.showSurplusTransferSheet(page, form.invoiceUuid, form.surplus)
                }

                FilledButton {
                    objectName: "invoiceSaveButton"
                    Layout.fillWidth: true
                    text: Localization.t("common.save")
                    onClicked: form.save()
                }
            }
        }
    }
}
