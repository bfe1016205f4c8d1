import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// One typed item for the invoice form; closes once the form took it.
AppSheet {
    id: sheet
    objectName: "invoiceItemSheet"
    primaryAction: saveButton

    property InvoiceFormController form: null

    title: Localization.t("finance.add_item")

    // After the sheet has opened: focus set before that does not stay.
    Timer {
        interval: 0
        running: true
        onTriggered: titleField.forceActiveFocus()
    }

    function add() {
        if (sheet.form && sheet.form.addTypedItem(titleField.text, qtyField.text, priceField.text))
            Ui.closeSheet(sheet, true)
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        FieldLabel { text: Localization.t("finance.item_title") }
        AppTextField {
            id: titleField
            objectName: "itemTitleField"
            Layout.fillWidth: true
            onAccepted: sheet.add()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            FieldLabel { text: Localization.t("finance.item_qty") }
            IntField {
                id: qtyField
                objectName: "itemQtyField"
                Layout.fillWidth: true
                maxDigits: 6
                // In the interface's digits, as the price beside it.
                persianDigits: Localization.rtl
                text: Formats.number(1)
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignLeft
                onAccepted: sheet.add()
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            spacing: 6
            FieldLabel { text: Localization.t("finance.item_price") + " (" + Localization.t("common.toman") + ")" }
            MoneyField {
                id: priceField
                objectName: "itemPriceField"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignLeft
                onAccepted: sheet.add()
            }
        }
    }
    FilledButton {
        id: saveButton
        objectName: "itemAddButton"
        Layout.fillWidth: true
        text: Localization.t("common.add")
        onClicked: sheet.add()
    }
}
