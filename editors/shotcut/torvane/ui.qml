// The filter's panel: one threshold per colour channel in levels 0-255 (the plug-in takes
// level/255), and the mode. Repair uses no thresholds, so the sliders are off while it is
// chosen and say which modes use them. Each row's label, and the mode list, has a tooltip.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Item {
    id: panel

    // The plug-in's defaults: levels 24, 24, 32 and the repair mode.
    property var thresholdParameters: ['red', 'green', 'blue']
    property var thresholdDefaults: [24, 24, 32]
    property string modeParameter: 'mode'
    property string modeDefault: 'repair'
    property bool blockUpdate: true
    // What each control's tooltip says.
    property string modeTip: qsTr('Repair, the default, needs no thresholds: it mends dropouts, bright or dark streaks and faint line noise, and leaves grain and texture alone. Open band is the module\'s own rule with your thresholds, for output that must match the module\'s; Closed band matches the module\'s portable pass.')
    property string thresholdTip: qsTr('Open and closed bands only (repair uses none): how far a %1 sample may lie from the one it mends and still count towards the mean, in levels 0-255.')
    property string presetTip: qsTr('Save or choose the mode and thresholds as a preset.')

    function levelOf(parameter) {
        return Math.round(filter.getDouble(parameter) * 255);
    }

    function setLevel(parameter, level) {
        if (!blockUpdate)
            filter.set(parameter, level / 255);
    }

    function modeIndex(mode) {
        for (var i = 0; i < modeModel.count; ++i) {
            if (modeModel.get(i).value === mode)
                return i;
        }
        return 0;
    }

    function usesThresholds() {
        return modeModel.get(modeCombo.currentIndex).value !== 'repair';
    }

    function setControls() {
        blockUpdate = true;
        redSlider.value = levelOf('red');
        greenSlider.value = levelOf('green');
        blueSlider.value = levelOf('blue');
        modeCombo.currentIndex = modeIndex(filter.get(modeParameter));
        blockUpdate = false;
    }

    function setDefaults() {
        for (var i = 0; i < thresholdParameters.length; ++i)
            filter.set(thresholdParameters[i], thresholdDefaults[i] / 255);
        filter.set(modeParameter, modeDefault);
    }

    width: 320
    height: 200
    Component.onCompleted: {
        if (filter.isNew) {
            setDefaults();
            filter.savePreset(preset.parameters);
        }
        setControls();
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: 3

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: presetTip
            }
        }

        Shotcut.Preset {
            id: preset

            parameters: thresholdParameters.concat([modeParameter])
            Layout.columnSpan: 2
            onPresetSelected: setControls()
        }

        Label {
            text: qsTr('Mode')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: modeTip
            }
        }

        Shotcut.ComboBox {
            id: modeCombo

            implicitWidth: 180
            textRole: 'text'
            ToolTip.text: modeTip
            ToolTip.visible: hovered
            ToolTip.delay: 1000
            ToolTip.timeout: 5000
            onActivated: {
                if (!blockUpdate)
                    filter.set(modeParameter, modeModel.get(currentIndex).value);
            }

            model: ListModel {
                id: modeModel

                ListElement {
                    text: qsTr('Repair')
                    value: 'repair'
                }

                ListElement {
                    text: qsTr('Open band')
                    value: 'open'
                }

                ListElement {
                    text: qsTr('Closed band')
                    value: 'closed'
                }
            }
        }

        Shotcut.UndoButton {
            onClicked: {
                modeCombo.currentIndex = modeIndex(modeDefault);
                filter.set(modeParameter, modeDefault);
            }
        }

        Label {
        }

        Label {
            id: bandNote

            text: usesThresholds() ? qsTr('Levels 0-255: a streak is replaced by the mean of the nearby samples within its channel\'s threshold.')
                                   : qsTr('Repair uses no thresholds: they are for the open and closed bands only.')
            wrapMode: Text.WordWrap
            Layout.columnSpan: 2
            Layout.fillWidth: true
            // Wraps at the panel's width instead of widening it.
            Layout.preferredWidth: 180
        }

        Label {
            text: qsTr('Red')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: thresholdTip.arg(qsTr('red'))
            }
        }

        Shotcut.SliderSpinner {
            id: redSlider

            minimumValue: 0
            maximumValue: 255
            decimals: 0
            stepSize: 1
            enabled: usesThresholds()
            onValueChanged: setLevel('red', value)
        }

        Shotcut.UndoButton {
            enabled: usesThresholds()
            onClicked: redSlider.value = thresholdDefaults[0]
        }

        Label {
            text: qsTr('Green')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: thresholdTip.arg(qsTr('green'))
            }
        }

        Shotcut.SliderSpinner {
            id: greenSlider

            minimumValue: 0
            maximumValue: 255
            decimals: 0
            stepSize: 1
            enabled: usesThresholds()
            onValueChanged: setLevel('green', value)
        }

        Shotcut.UndoButton {
            enabled: usesThresholds()
            onClicked: greenSlider.value = thresholdDefaults[1]
        }

        Label {
            text: qsTr('Blue')
            Layout.alignment: Qt.AlignRight

            Shotcut.HoverTip {
                text: thresholdTip.arg(qsTr('blue'))
            }
        }

        Shotcut.SliderSpinner {
            id: blueSlider

            minimumValue: 0
            maximumValue: 255
            decimals: 0
            stepSize: 1
            enabled: usesThresholds()
            onValueChanged: setLevel('blue', value)
        }

        Shotcut.UndoButton {
            enabled: usesThresholds()
            onClicked: blueSlider.value = thresholdDefaults[2]
        }

        Item {
            Layout.fillHeight: true
        }
    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        target: filter
    }
}
