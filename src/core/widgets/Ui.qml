pragma Singleton
import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The openers every screen calls: toasts, confirmations, sheets and pickers.
// context is any item of the window; answers arrive through the callback.
QtObject {
    id: ui

    // Toast with {actionLabel, onAction, duration (ms), aboveChrome}.
    function showSnack(context, message, options) {
        SnackHost.show(context, message, options === undefined ? {} : options)
    }
    // The toast of a verb's answer: a translation key, or empty when there
    // is nothing to say. A context that has gone meanwhile shows nothing.
    function showReport(context, key) {
        if (context && key)
            showSnack(context, Localization.t(key))
    }

    // callback(bool): true only when the confirming button was pressed.
    // options: {actionLabel, destructive}.
    function confirm(context, message, options, callback) {
        const o = options || {}
        const props = {message: message, autoDestroy: true, destructive: o.destructive === true}
        if (o.actionLabel)
            props.actionLabel = o.actionLabel
        // Over a popup that is raised itself (the file panel).
        if (o.z !== undefined)
            props.z = o.z
        const dialog = confirmComponent.createObject(PopupRegistry.rootItemFor(context), props)
        if (!dialog) return null
        if (callback) dialog.finished.connect(callback)
        dialog.open()
        return dialog
    }
    function confirmDelete(context, message, callback) {
        return confirm(context, message || Localization.t("common.confirm_delete"),
                       {actionLabel: Localization.t("common.delete"), destructive: true}, callback)
    }

    // Pushes page (a Component or a file's address) onto the window's
    // navigator with properties; gives the page. The window is the app's,
    // a type the kit cannot name.
    function pushPage(context, page, properties) {
        return context.Window.window.pushPage(page, properties)
    }

    // Opens component (an AppSheet) in a bottom sheet; callback(result) gets
    // the value the sheet was closed with (undefined when dismissed).
    function showAppSheet(context, component, properties, callback) {
        const sheet = sheetComponent.createObject(PopupRegistry.rootItemFor(context),
                                                  {content: component, contentProperties: properties || {}, autoDestroy: true})
        if (!sheet) return null
        if (callback) sheet.finished.connect(callback)
        sheet.open()
        return sheet
    }
    // Closes the sheet or dialog that holds item with a value.
    function closeSheet(item, value) {
        PopupRegistry.closeEnclosing(item, value)
    }

    // callback(date): the chosen day at local midnight, or undefined.
    // Under fa a Jalali month sheet, else the Gregorian dialog.
    function pickDate(context, initialDate, callback) {
        const hasInitial = initialDate instanceof Date && !isNaN(initialDate.getTime())
        if (Localization.language === "fa")
            return showAppSheet(context, jalaliSheetComponent, hasInitial ? {initialDate: initialDate} : {}, callback)
        return openDialog(context, dateDialogComponent, {initialDate: hasInitial ? initialDate : new Date()}, callback)
    }
    // callback([year, month]) or callback(undefined) when cancelled.
    function pickYearMonth(context, jalali, month, year, callback) {
        return openDialog(context, yearMonthComponent, {jalali: jalali, month: month, year: year}, callback)
    }
    function openDialog(context, component, properties, callback) {
        properties.autoDestroy = true
        const dialog = component.createObject(PopupRegistry.rootItemFor(context), properties)
        if (!dialog) return null
        if (callback) dialog.finished.connect(callback)
        dialog.open()
        return dialog
    }

    // callback(value): the chosen option, or undefined when dismissed.
    function showOptionSheet(context, title, options, current, labelOf, callback) {
        return showAppSheet(context, optionSheetComponent,
                            {title: title, options: options, value: current, labelOf: labelOf},
                            result => callback(PickerRules.pickedValue(result)))
    }

    // callback({hour, minute}) in 24-hour time, or undefined when cancelled.
    function pickTime(context, hour, minute, callback) {
        return openDialog(context, timeDialogComponent, {hour: hour, minute: minute}, callback)
    }

    // The component of a view file, made on first use and kept. Openers
    // load their sheets by file: a singleton that named its sheets' types
    // would import the module that holds it. url is absolute:
    //   Ui.component(Qt.resolvedUrl("TaskFormSheet.qml"))
    property var components: ({})
    function component(url) {
        const key = String(url)
        if (!components[key])
            components[key] = Qt.createComponent(url)
        return components[key]
    }

    property Component timeDialogComponent: Component { TimePickerDialog {} }
    property Component optionSheetComponent: Component { OptionSheet {} }
    property Component jalaliSheetComponent: Component { JalaliPickerSheet {} }
    property Component dateDialogComponent: Component { DatePickerDialog {} }
    property Component yearMonthComponent: Component { YearMonthDialog {} }
    property Component confirmComponent: Component { ConfirmDialog {} }
    property Component sheetComponent: Component { AppSheetPopup {} }
}
