import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Settings

// The account profile, the payment details printed on documents, the
// password, the second factor and the account deletion.
Page {
    id: page
    objectName: "profileScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)
    title: Localization.t("settings.edit_profile")

    ProfileScreenPresenter {
        id: controller
        onDone: key => Ui.showSnack(page, Localization.t(key))
        onFailed: (key, args) => Ui.showSnack(page, Localization.t(key, args))
        // The banner brings itself into view afterwards; the focus waits in
        // the field to correct.
        onErrorChanged: {
            if (error === "") return
            const field = ({firstName: firstNameField, lastName: lastNameField, mobile: mobileField,
                            payCard: payCardField, paySheba: payShebaField})[fieldInError()]
            if (field) field.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    // Each sheet is given the presenter when it opens.
    Component { id: passwordSheet; ProfilePasswordSheet {} }
    Component { id: twoFactorSheet; ProfileTwoFactorSheet {} }
    Component { id: deleteSheet; ProfileDeleteSheet {} }

    background: Rectangle { color: AppTheme.surface }
    header: ToolBar {
        implicitHeight: 64
        background: Rectangle { color: AppTheme.surface }
        RowLayout {
            // The bar's actions stay beside the page body, not in the window's corners.
            x: PageFrameMetrics.frameInset(parent.width)
            width: PageFrameMetrics.frameWidth(parent.width)
            height: parent.height
            IconButton {
                objectName: "backButton"
                iconName: Localization.rtl ? "arrow_forward" : "arrow_back"
                onClicked: page.StackView.view && page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                text: page.title
                font: AppTheme.titleLarge
                color: AppTheme.onSurface
                elide: Text.ElideRight
            }
        }
    }

    PageFrame {
        anchors.fill: parent
        Flickable {
            objectName: "profileFlick"
            anchors.fill: parent
            contentHeight: column.implicitHeight + 32
            clip: true
            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                ErrorBanner { Layout.fillWidth: true; message: controller.error }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        FieldLabel { text: Localization.t("auth.first_name") }
                        AppTextField {
                            id: firstNameField
                            objectName: "firstNameField"
                            Layout.fillWidth: true
                            text: controller.firstName
                            onTextEdited: controller.firstName = text
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        FieldLabel { text: Localization.t("auth.last_name") }
                        AppTextField {
                            id: lastNameField
                            objectName: "lastNameField"
                            Layout.fillWidth: true
                            text: controller.lastName
                            onTextEdited: controller.lastName = text
                        }
                    }
                }
                FieldLabel { text: Localization.t("auth.mobile") }
                AppTextField {
                    id: mobileField
                    objectName: "mobileField"
                    Layout.fillWidth: true
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    horizontalAlignment: TextInput.AlignLeft
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: controller.mobile
                    onTextEdited: controller.mobile = text
                }
                FieldLabel { text: Localization.t("auth.email") }
                AppTextField {
                    objectName: "emailField"
                    Layout.fillWidth: true
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    horizontalAlignment: TextInput.AlignLeft
                    enabled: false
                    text: controller.email
                }
                FieldLabel { text: Localization.t("settings.job_title") }
                AppTextField {
                    objectName: "jobTitleField"
                    Layout.fillWidth: true
                    text: controller.jobTitle
                    onTextEdited: controller.jobTitle = text
                }
                SectionHeader { Layout.fillWidth: true; title: Localization.t("settings.payment_section") }
                AppText {
                    Layout.fillWidth: true
                    text: Localization.t("settings.payment_hint")
                    wrapMode: Text.Wrap
                    role: AppText.Caption
                    color: AppTheme.alpha(AppTheme.onSurface, 60)
                }
                FieldLabel { text: Localization.t("settings.pay_holder") }
                AppTextField {
                    objectName: "payHolderField"
                    Layout.fillWidth: true
                    text: controller.payHolder
                    onTextEdited: controller.payHolder = text
                }
                FieldLabel { text: Localization.t("settings.pay_bank") }
                AppTextField {
                    objectName: "payBankField"
                    Layout.fillWidth: true
                    text: controller.payBank
                    onTextEdited: controller.payBank = text
                }
                FieldLabel { text: Localization.t("settings.pay_card") }
                IntField {
                    id: payCardField
                    objectName: "payCardField"
                    Layout.fillWidth: true
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    horizontalAlignment: TextInput.AlignLeft
                    maxDigits: 16
                    refusesFractions: false
                    text: controller.payCard
                    onTextChanged: controller.payCard = text
                }
                FieldLabel { text: Localization.t("settings.pay_sheba") }
                AppTextField {
                    id: payShebaField
                    objectName: "payShebaField"
                    Layout.fillWidth: true
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    horizontalAlignment: TextInput.AlignLeft
                    placeholderText: "IR…"
                    text: controller.paySheba
                    onTextEdited: controller.paySheba = text
                    onAccepted: if (!controller.busy) controller.save()
                }
                FilledButton {
                    objectName: "saveButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: Localization.t("common.save")
                    busy: controller.busy
                    enabled: !controller.busy
                    onClicked: controller.save()
                }
                OutlinedButton {
                    objectName: "changePasswordButton"
                    Layout.fillWidth: true
                    text: Localization.t("settings.change_password")
                    onClicked: Ui.showAppSheet(page, passwordSheet, {profile: controller})
                }
                ProfileSwitchRow {
                    objectName: "twoFactorRow"
                    Layout.fillWidth: true
                    switchOn: controller.twoFactorEnabled
                    onSwitchRequested: wanted => Ui.showAppSheet(page, twoFactorSheet, {profile: controller, enabling: wanted})
                }
                TextButton {
                    objectName: "deleteAccountButton"
                    Layout.alignment: Qt.AlignHCenter
                    textColor: AppTheme.error
                    text: Localization.t("settings.delete_account")
                    onClicked: Ui.confirm(page, Localization.t("settings.delete_account_confirm"), {},
                                          ok => { if (ok) Ui.showAppSheet(page, deleteSheet, {profile: controller, phrase: controller.deletePhrase()}) })
                }
            }
        }
    }
}
