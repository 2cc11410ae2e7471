// The filter as Shotcut lists it: found by what a user would type for tape noise, shown
// only when MLT has the frei0r plug-in it names.
import QtQuick 2.0
import org.shotcut.qml 1.0

Metadata {
    type: Metadata.Filter
    name: qsTr('Tape Line Noise')
    keywords: qsTr('line noise dropout streak tape vhs video8 hi8 capture restore denoise',
                   'search keywords for the Tape Line Noise video filter') + ' tape line noise'
    objectName: 'torvane'
    mlt_service: 'frei0r.torvane'
    qml: 'ui.qml'
    allowMultiple: false
}
