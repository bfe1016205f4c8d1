import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// A project written on a full page, new or edited. Closes itself after a
// successful save; back discards the changes.
Page {
    id: page
    objectName: "projectFormScreen"
    // Heard by its title, and not while a sheet or dialog lies over it.
    Accessible.name: page.title
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(page)

    // The edited project's uuid; empty for a new one.
    property string projectUuid

    title: form.isNew ? Localization.t("projects.new") : Localization.t("projects.edit")

    ProjectFormController {
        id: form
        projectUuid: page.projectUuid
        onSaved: page.close()
        onCloseRequested: page.close()
        onConfirmRequested: message => Ui.confirm(page, message, {}, confirmed => form.answerConfirm(confirmed === true))
        onTemplateApplied: message => Ui.showSnack(page, message)
    }
    ReportToasts { source: form }

    function close() { if (page.StackView.view) page.StackView.view.pop() }
    function pickTemplate() { ProjectSheets.pickProjectTemplate(page, uuid => form.applyTemplate(uuid)) }
    function newClient() { Routes.open("clients.client-form", page, {}, uuid => form.clientCreated(uuid)) }

    // Money fields group as they are typed; whole-number fields keep digits.
    component MoneyInput: MoneyField {
        Layout.fillWidth: true
        Component.onCompleted: lastText = text
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
    }
    component WholeInput: IntField {
        Layout.fillWidth: true
        maxDigits: 3
        persianDigits: Localization.rtl
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
    }
    component Heading: AppText {
        Layout.fillWidth: true
        Layout.topMargin: 8
        role: AppText.TitleMedium
        font.weight: Font.Bold
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }
    component Hint: AppText {
        Layout.fillWidth: true
        role: AppText.Caption
        color: AppTheme.alpha(AppTheme.onSurface, 55)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    // A date button with its clear button.
    component DateChoice: ColumnLayout {
        id: choice
        property string caption
        property string dateText
        property var date
        property string name
        signal chosen(var date)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 6
        FieldLabel { text: choice.caption }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            OutlinedButton {
                objectName: choice.name + "Button"
                Layout.fillWidth: true
                iconName: "event"
                text: choice.dateText
                onClicked: Ui.pickDate(choice, choice.date, picked => { if (picked !== undefined) choice.chosen(picked) })
            }
            IconButton {
                objectName: choice.name + "Clear"
                visible: choice.date !== undefined && choice.date !== null
                iconName: "close"
                iconSize: 18
                tip: Localization.t("common.clear")
                onClicked: choice.chosen(null)
            }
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
            IconButton {
                objectName: "fromTemplateButton"
                visible: form.isNew
                iconName: "dashboard_customize"
                tip: Localization.t("projects.from_template")
                onClicked: page.pickTemplate()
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

                FieldLabel { text: Localization.t("projects.name") }
                AppTextField {
                    id: titleField
                    objectName: "projectTitleField"
                    Layout.fillWidth: true
                    error: form.titleError !== ""
                    text: form.title
                    onTextEdited: form.title = text
                    Component.onCompleted: if (form.isNew) forceActiveFocus()
                }
                AppText {
                    objectName: "titleError"
                    visible: form.titleError !== ""
                    text: form.titleError
                    role: AppText.Caption
                    color: AppTheme.error
                }

                FieldLabel { text: Localization.t("projects.client") }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    SearchablePicker {
                        objectName: "clientPicker"
                        Layout.fillWidth: true
                        title: Localization.t("projects.client")
                        options: form.clientOptions
                        value: form.clientValue
                        onPicked: value => form.clientUuid = value === null ? "" : value
                    }
                    IconButton {
                        objectName: "newClientButton"
                        iconName: "person_add"
                        iconColor: AppTheme.onSecondaryContainer
                        tip: Localization.t("clients.new")
                        background: Rectangle { radius: 14; color: AppTheme.secondaryContainer }
                        onClicked: page.newClient()
                    }
                }

                FieldLabel { text: Localization.t("projects.status") }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: form.statusRows
                        delegate: CardButton {
                            id: chip
                            required property string status
                            required property string label
                            required property color color
                            required property bool current
                            objectName: "statusChip_" + status
                            implicitWidth: chipText.implicitWidth + 28
                            implicitHeight: 36
                            hoverEnabled: true
                            onClicked: () => { form.status = chip.status }
                            contentItem: AppText {
                                id: chipText
                                text: chip.label
                                role: AppText.BodySmall
                                font.weight: chip.current ? Font.Bold : Font.Medium
                                color: chip.current ? chip.color : AppTheme.onSurface
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 10
                                color: chip.current ? AppTheme.alpha(chip.color, 16)
                                     : chip.hovered ? AppTheme.alpha(AppTheme.onSurface, 6) : "transparent"
                                border.width: chip.visualFocus ? 2 : 1
                                border.color: chip.visualFocus ? AppTheme.primary : chip.current ? chip.color : AppTheme.hairline
                            }
                        }
                    }
                }

                FieldLabel { text: Localization.t("projects.description") }
                LimitedTextArea {
                    objectName: "projectDescriptionField"
                    Layout.fillWidth: true
                    minimumLines: 2
                    maximumLines: 2
                    showCounter: false
                    text: form.description
                    onTextChanged: form.description = text
                }

                Heading { text: Localization.t("projects.budget") }
                SegmentedButton {
                    objectName: "budgetTypeButtons"
                    Layout.fillWidth: true
                    labels: form.budgetLabels
                    index: form.budgetType
                    onSelected: index => form.budgetType = index
                }

                FieldLabel { text: form.amountCaption }
                MoneyInput {
                    objectName: "budgetAmountField"
                    visible: form.budgetType === Domain.BudgetType.fixed
                    text: form.budgetAmount
                    onTextChanged: form.budgetAmount = text
                }
                MoneyInput {
                    objectName: "hourlyRateField"
                    visible: form.budgetType === Domain.BudgetType.hourly
                    text: form.hourlyRate
                    onTextChanged: form.hourlyRate = text
                }
                MoneyInput {
                    objectName: "monthlyFeeField"
                    visible: form.retainer
                    text: form.monthlyFee
                    onTextChanged: form.monthlyFee = text
                }
                Hint {
                    visible: form.retainer
                    text: Localization.t("projects.retainer_hint")
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    DateChoice {
                        name: "startDate"
                        caption: Localization.t(form.retainer ? "projects.retainer_start" : "projects.start_date")
                        date: form.startDate
                        dateText: form.startDateText
                        onChosen: date => form.startDate = date
                    }
                    DateChoice {
                        name: "dueDate"
                        visible: !form.retainer
                        caption: Localization.t("projects.due_date")
                        date: form.dueDate
                        dateText: form.dueDateText
                        onChosen: date => form.dueDate = date
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: !form.retainer
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        // The chips and the dossier give the value with its sign; the field takes the number.
                        FieldLabel { text: Localization.t("projects.prepayment_percent") + " (%)" }
                        WholeInput {
                            objectName: "prepaymentField"
                            text: form.prepayment
                            onTextChanged: form.prepayment = text
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 6
                        FieldLabel { text: Localization.t("projects.revisions_included") }
                        WholeInput {
                            objectName: "revisionsField"
                            text: form.revisions
                            onTextChanged: form.revisions = text
                        }
                    }
                }
                FieldLabel {
                    visible: !form.retainer
                    text: Localization.t("projects.extra_revision_fee") + " (" + Localization.t("common.toman") + ")"
                }
                MoneyInput {
                    objectName: "revisionFeeField"
                    visible: !form.retainer
                    text: form.revisionFee
                    onTextChanged: form.revisionFee = text
                }

                Heading { text: Localization.t("projects.scope") }
                Hint { text: Localization.t(form.retainer ? "projects.scope_hint_retainer" : "projects.scope_hint") }
                LimitedTextArea {
                    objectName: "projectScopeField"
                    accessibleName: Localization.t("projects.scope")
                    Layout.fillWidth: true
                    minimumLines: 5
                    maximumLines: 5
                    showCounter: false
                    text: form.scope
                    onTextChanged: form.scope = text
                }

                FilledButton {
                    objectName: "projectSaveButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: Localization.t("common.save")
                    onClicked: form.save()
                }
            }
        }
    }
}
