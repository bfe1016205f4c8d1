pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance.Types

// Income of the last six Jalali months as bars. A tap picks a month (again:
// clears it); press and hold, then drag, moves the pick column by column and
// keeps the pages from swiping meanwhile.
Rectangle {
    id: chart
    objectName: "financeChart"

    property FinanceSummaryPresenter summary
    readonly property bool hasSelection: summary && summary.selected >= 0

    implicitHeight: column.implicitHeight + 36
    radius: 20
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: chart.width - 36
        spacing: 12

        Item {
            Layout.fillWidth: true
            implicitHeight: chart.hasSelection ? monthHeader.implicitHeight : plainHeader.implicitHeight
            Behavior on implicitHeight { NumberAnimation { duration: 180 } }

            RowLayout {
                id: plainHeader
                width: parent.width
                opacity: chart.hasSelection ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                AppText {
                    Layout.fillWidth: true
                    text: Localization.t("finance.monthly_chart")
                    role: AppText.BodyLarge
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignLeft
                }
                AppText {
                    text: Localization.t("finance.chart_hint")
                    role: AppText.LabelSmall
                    color: AppTheme.alpha(AppTheme.onSurface, 45)
                }
            }
            Rectangle {
                id: monthHeader
                objectName: "chartSelection"
                width: parent.width
                implicitHeight: details.implicitHeight + 20
                radius: 12
                color: AppTheme.alpha(AppTheme.primary, 7)
                opacity: chart.hasSelection ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                ColumnLayout {
                    id: details
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        AppText {
                            objectName: "chartSelectedLabel"
                            Layout.fillWidth: true
                            text: chart.summary ? chart.summary.selectedLabel : ""
                            role: AppText.Body
                            font.weight: Font.Bold
                            color: AppTheme.onSurface
                            horizontalAlignment: Text.AlignLeft
                        }
                        IconButton {
                            iconName: "close"
                            iconSize: 16
                            iconColor: AppTheme.alpha(AppTheme.onSurface, 50)
                            tip: Localization.t("common.close")
                            onClicked: chart.summary.select(-1)
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 14
                        Repeater {
                            model: chart.summary ? chart.summary.selectedStats : []
                            Column {
                                required property var modelData
                                bottomPadding: 4
                                AppText {
                                    text: parent.modelData.label
                                    role: AppText.LabelSmall
                                    color: AppTheme.alpha(AppTheme.onSurface, 50)
                                }
                                AppText {
                                    text: parent.modelData.value
                                    role: AppText.BodySmall
                                    font.weight: Font.Bold
                                    color: parent.modelData.color !== "" ? parent.modelData.color : AppTheme.onSurface
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            id: bars
            Layout.fillWidth: true
            Layout.leftMargin: -5
            Layout.rightMargin: -5
            Layout.preferredHeight: 156
            spacing: 0
            Repeater {
                model: chart.summary ? chart.summary.months : []
                ColumnLayout {
                    id: month
                    required property var modelData
                    required property int index
                    readonly property bool selected: chart.summary.selected === index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    Layout.leftMargin: 5
                    Layout.rightMargin: 5
                    spacing: 0
                    AppText {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 14
                        text: month.modelData.compact
                        role: AppText.Tiny
                        font.weight: Font.DemiBold
                        color: AppTheme.alpha(AppTheme.onSurface, 55)
                        horizontalAlignment: Text.AlignHCenter
                        clip: true
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.topMargin: 2
                        Rectangle {
                            objectName: "chartBar"
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: parent.height * month.modelData.factor
                            radius: 7
                            Behavior on height { NumberAnimation { duration: 150 } }
                            gradient: Gradient {
                                GradientStop {
                                    position: 0
                                    color: !chart.hasSelection || month.selected ? AppTheme.alpha(AppTheme.primary, 65)
                                                                                : AppTheme.alpha(AppTheme.primary, 20)
                                }
                                GradientStop {
                                    position: 1
                                    color: !chart.hasSelection || month.selected ? AppTheme.primary
                                                                                : AppTheme.alpha(AppTheme.primary, 30)
                                }
                            }
                        }
                    }
                    AppText {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: month.modelData.label
                        role: AppText.LabelSmall
                        font.weight: month.selected ? 800 : 600
                        color: month.selected ? AppTheme.primary : AppTheme.alpha(AppTheme.onSurface, 50)
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // One area for tap, hold and drag over the bars; x counts from the card's edge.
    PressArea {
        id: touch
        objectName: "chartTouch"
        x: 0
        y: column.y + bars.y
        width: chart.width
        height: bars.height
        property bool held: false
        function indexAt(x) { return chart.summary.indexAt(x, chart.width, chart.LayoutMirroring.enabled) }
        onPressed: held = false
        onPressAndHold: mouse => {
            held = true
            preventStealing = true
            chart.summary.select(indexAt(mouse.x))
        }
        onPositionChanged: mouse => { if (held) chart.summary.select(indexAt(mouse.x)) }
        onReleased: preventStealing = false
        onCanceled: preventStealing = false
        onClicked: mouse => { if (!held) chart.summary.tap(indexAt(mouse.x)) }
    }
}
