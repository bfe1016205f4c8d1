import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Projects

// The overview: actions, the header with status and progress, the money
// summary, the scope changes and the terms.
Flickable {
    id: root
    objectName: "projectOverviewTab"

    required property ProjectDetailPresenter detail
    required property Item page

    clip: true
    contentWidth: width
    contentHeight: body.implicitHeight + 40
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component Line: RowLayout {
        property string label
        property string value
        property color valueColor: AppTheme.onSurface
        Layout.fillWidth: true
        Layout.bottomMargin: 10
        spacing: 8
        AppText {
            Layout.fillWidth: true
            text: parent.label
            role: AppText.BodySmall
            color: AppTheme.alpha(AppTheme.onSurface, 55)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        AppText {
            text: parent.value
            role: AppText.Body
            font.weight: Font.Bold
            color: parent.valueColor
        }
    }
    component Action: CardButton {
        id: action
        property string iconName
        property bool primary: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        padding: 8
        background: Rectangle {
            radius: 12
            color: action.hovered ? AppTheme.alpha(AppTheme.onSurface, 5) : "transparent"
            FocusRing { shown: action.visualFocus }
        }
        contentItem: ColumnLayout {
            spacing: 6
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 44
                implicitHeight: 44
                radius: 14
                color: action.primary ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 6)
                AppIcon {
                    anchors.centerIn: parent
                    name: action.iconName
                    size: 22
                    color: action.primary ? AppTheme.onPrimary : AppTheme.alpha(AppTheme.onSurface, 75)
                }
            }
            AppText {
                Layout.fillWidth: true
                text: action.text
                role: AppText.Caption
                font.weight: Font.Bold
                color: action.primary ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 70)
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    component Title: AppText {
        Layout.fillWidth: true
        role: AppText.BodyLarge
        font.weight: Font.Bold
        color: AppTheme.onSurface
        horizontalAlignment: Text.AlignLeft
    }

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        AppCard {
            Layout.fillWidth: true
            RowLayout {
                width: parent.width
                spacing: 8
                Action {
                    objectName: "startTimerAction"
                    primary: true
                    iconName: "play_arrow"
                    text: Localization.t("timer.start")
                    onClicked: Routes.open("timer.start", root.page, {presetProjectUuid: root.detail.projectUuid})
                }
                Action {
                    objectName: "dossierAction"
                    iconName: "picture_as_pdf"
                    text: Localization.t("reports.pdf")
                    onClicked: root.detail.exportDossier()
                }
                Action {
                    objectName: "editAction"
                    iconName: "edit"
                    text: Localization.t("common.edit")
                    onClicked: ProjectSheets.openProjectForm(root.page, root.detail.projectUuid)
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    CardButton {
                        id: statusTap
                        objectName: "statusButton"
                        padding: 2
                        background: Rectangle {
                            radius: 9
                            color: "transparent"
                            FocusRing { shown: statusTap.visualFocus }
                        }
                        contentItem: RowLayout {
                            spacing: 2
                            StatusChip { label: root.detail.statusLabel; chipColor: root.detail.statusColor }
                            AppIcon { name: "arrow_drop_down"; size: 20; color: root.detail.statusColor }
                        }
                        onClicked: ProjectSheets.showProjectStatusPicker(root.page, root.detail.projectUuid)
                    }
                    Item { Layout.fillWidth: true }
                    AppText {
                        objectName: "dueText"
                        visible: text !== ""
                        text: root.detail.dueText
                        role: AppText.BodySmall
                        font.weight: Font.DemiBold
                        color: AppTheme.alpha(AppTheme.onSurface, 55)
                    }
                }
                RowLayout {
                    visible: root.detail.clientName !== ""
                    Layout.topMargin: 12
                    spacing: 6
                    AppIcon { name: "person"; size: 18; color: AppTheme.alpha(AppTheme.onSurface, 50) }
                    AppText {
                        objectName: "clientName"
                        text: root.detail.clientName
                        role: AppText.Body
                        font.weight: Font.DemiBold
                        color: AppTheme.onSurface
                    }
                }
                AppText {
                    visible: text !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    text: root.detail.description
                    role: AppText.Body
                    lineHeight: 1.9
                    wrapMode: Text.Wrap
                    color: AppTheme.alpha(AppTheme.onSurface, 75)
                    horizontalAlignment: Text.AlignLeft
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    AppText {
                        Layout.fillWidth: true
                        text: Localization.t("projects.progress")
                        role: AppText.BodySmall
                        font.weight: Font.Bold
                        color: AppTheme.onSurface
                        horizontalAlignment: Text.AlignLeft
                    }
                    AppText {
                        objectName: "progressText"
                        text: root.detail.progressText
                        role: AppText.BodySmall
                        font.weight: Font.Bold
                        color: AppTheme.primary
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: 8
                    radius: 6
                    color: AppTheme.alpha(AppTheme.onSurface, 7)
                    Rectangle {
                        x: Localization.rtl ? parent.width - width : 0
                        width: parent.width * root.detail.progress
                        height: parent.height
                        radius: 6
                        color: AppTheme.primary
                    }
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: 0
                Title {
                    Layout.bottomMargin: 12
                    text: Localization.t("projects.financial_summary")
                }
                Repeater {
                    model: root.detail.moneyLines
                    Line {
                        // No colour of its own: the line keeps the text colour.
                        required property var lineColor
                        required label
                        required value
                        objectName: "moneyLine"
                        valueColor: lineColor ?? AppTheme.onSurface
                    }
                }
            }
        }

        ProjectScopeSection {
            Layout.fillWidth: true
            projectUuid: root.detail.projectUuid
            page: root.page
        }

        AppCard {
            objectName: "termsCard"
            Layout.fillWidth: true
            visible: root.detail.showTerms
            ColumnLayout {
                width: parent.width
                spacing: 0
                Title { text: Localization.t("projects.scope") }
                AppText {
                    visible: text !== ""
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    text: root.detail.scopeText
                    role: AppText.Body
                    lineHeight: 2.0
                    wrapMode: Text.Wrap
                    color: AppTheme.alpha(AppTheme.onSurface, 75)
                    horizontalAlignment: Text.AlignLeft
                }
                Flow {
                    visible: chipRepeater.count > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 8
                    Repeater {
                        id: chipRepeater
                        model: root.detail.termChips
                        StatusChip {
                            required property color lineColor
                            required label
                            objectName: "termChip"
                            chipColor: lineColor
                        }
                    }
                }
            }
        }
    }
}
