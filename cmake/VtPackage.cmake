# The Debian packages, made by CPack's DEB generator (scripts/package.sh runs it on the
# plain native build): what `cmake --install --prefix /usr` lays out, split by install
# component. video-torvane holds torvane, the frei0r plug-in, the Kdenlive and Shotcut
# entries for it and the manual page; each host program with a library of its own has an
# add-on package (OBS Studio's filter module: video-torvane-obs, and the MLT and GStreamer
# ones), made when this build installs files of its component. Every package has Debian's
# copyright and changelog files, its Depends from its own files (dpkg-shlibdeps), and the
# same version. The component module_engine (frame_host.exe and the module for --engine
# module) is left out: the packages hold the native parts only. So the package's torvane is
# the one without --engine module (component torvane_native_engine_only), not the build
# tree's (component torvane_with_module_engine). A sanitizer build makes no package: its
# programs are not for users.
if(VT_WINDOWS OR VT_SANITIZE)
    return()
endif()

set(VT_PACKAGE_VERSION ${PROJECT_VERSION})
set(VT_PACKAGE_NAME video-torvane)
set(VT_PACKAGE_MAINTAINER "Video Torvane maintainers <maintainers@video-torvane.example>"
    CACHE STRING "The Debian package's Maintainer field and changelog signature")

# Debian's copyright file and changelog, and torvane's manual page made from its --help, are
# installed with everything else, so that an installed tree is the package's tree.
set(vt_package_doc ${CMAKE_BINARY_DIR}/package-doc)
file(CONFIGURE OUTPUT ${vt_package_doc}/copyright @ONLY CONTENT
"Video Torvane: removes one-row spikes (dropout streaks, line noise) from video.

Upstream: the Video Torvane maintainers, ${VT_PACKAGE_MAINTAINER}

Copyright: 2026 the Video Torvane developers

License: the terms the Video Torvane developers give with the source; ask the
maintainers above. Each package links the libraries of Debian that its
Depends name, under their own licences (video-torvane: FFmpeg's libavformat,
libavcodec, libavutil, libswresample and libswscale; video-torvane-obs:
libobs0): see /usr/share/doc/libavcodec59/copyright and the other libraries'
folders.
")
# Every version's entry, newest first, dated the day the version was made: the same sources
# give the same package. The package is native (no upstream tarball of its own), so Debian
# names it changelog.gz.
file(CONFIGURE OUTPUT ${vt_package_doc}/changelog @ONLY CONTENT
"${VT_PACKAGE_NAME} (${VT_PACKAGE_VERSION}) unstable; urgency=medium

  * First package: torvane, the frei0r plug-in torvane.so, the Kdenlive
    effect and the Shotcut filter.

 -- ${VT_PACKAGE_MAINTAINER}  Sat, 26 Dec 2026 12:00:00 +0000
")
add_custom_command(OUTPUT ${vt_package_doc}/changelog.gz
    COMMAND gzip -9 -n -c ${vt_package_doc}/changelog > ${vt_package_doc}/changelog.gz
    DEPENDS ${vt_package_doc}/changelog)

# The manual page: the package's torvane's --help as it is, kept verbatim in troff
# (no-fill), so that it never says other than the program.
file(CONFIGURE OUTPUT ${vt_package_doc}/man-page.sh @ONLY CONTENT [=[
# man-page.sh TORVANE OUT.gz VERSION: torvane's manual page, gzipped, from its --help.
set -e
"$1" --help >"$2.help"
{
    printf '.TH TORVANE 1 2026-12-26 "video-torvane %s" "User Commands"\n' "$3"
    printf '.SH NAME\ntorvane \\- removes one-row streaks and line noise from video\n'
    printf '.SH DESCRIPTION\n.nf\n'
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/" "$2.help"
    printf '.fi\n'
} >"$2.troff"
gzip -9 -n -c "$2.troff" >"$2"
rm -f "$2.help" "$2.troff"
]=])
add_custom_command(OUTPUT ${vt_package_doc}/torvane.1.gz
    COMMAND sh ${vt_package_doc}/man-page.sh $<TARGET_FILE:torvane_native_engine_only_program>
        ${vt_package_doc}/torvane.1.gz ${VT_PACKAGE_VERSION}
    DEPENDS torvane_native_engine_only_program ${vt_package_doc}/man-page.sh)
add_custom_target(vt_package_doc ALL
    DEPENDS ${vt_package_doc}/changelog.gz ${vt_package_doc}/torvane.1.gz)

# The packages: video-torvane for every user (torvane, the frei0r plug-in for ffmpeg,
# GStreamer and MLT, the Kdenlive and Shotcut entries for it, the manual page), and one
# package per host program that needs its own library, so that a user installs only the
# libraries of the programs they use. Each add-on is an install component, named for its
# host on its install() calls, and becomes its package when it has files in this build.
# The main package takes every component not listed here as an add-on nor left out.
set(vt_package_main_components torvane_native_engine_only Unspecified)
set(vt_package_left_out module_engine torvane_with_module_engine)
#   component   package suffix   needs the main package (same version)
set(vt_package_addons
    "obs_filter  obs        no"
    "mlt         mlt        yes"
    "gstreamer   gstreamer  no")
# What each add-on is for: its summary line and the end of its Description.
set(vt_package_obs_filter_summary "OBS Studio filter that removes one-row streaks from capture")
set(vt_package_mlt_summary "MLT filter that removes one-row streaks, for Kdenlive and Shotcut")
set(vt_package_gstreamer_summary "GStreamer element that removes one-row streaks from video")
set(vt_package_obs_filter_description
"This package holds the OBS Studio filter module: a filter for capture sources
that cleans their frames live, with its names in OBS's properties.")
set(vt_package_mlt_description
"This package holds the MLT module, the filter torvane that cleans a clip at
its own size and format, fields known, before the project scales it; with the
entries that offer it in Kdenlive and in Shotcut. It depends on video-torvane,
whose frei0r plug-in projects saved with the older effect still use.")
set(vt_package_gstreamer_description
"This package holds the GStreamer element torvane, a video filter that cleans
the frames in the formats capture and files give, without converting them.")

install(FILES ${vt_package_doc}/copyright ${vt_package_doc}/changelog.gz
    DESTINATION share/doc/${VT_PACKAGE_NAME})
install(FILES ${vt_package_doc}/torvane.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${VT_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "the Video Torvane developers")
# Each package's Description starts with its own summary line.
set(vt_package_about
"Video Torvane removes one-row spikes (dropout streaks, line noise, tape
damage) from video, column by column in each colour channel.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)

# The components this build installs files of; each goes to its group's package.
get_cmake_property(vt_package_components COMPONENTS)
list(REMOVE_ITEM vt_package_components ${vt_package_left_out})
set(CPACK_COMPONENTS_ALL ${vt_package_components})
include(CPackComponent)
cpack_add_component_group(main)
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME ${VT_PACKAGE_NAME})
set(CPACK_DEBIAN_MAIN_PACKAGE_ENHANCES "kdenlive, shotcut, melt, ffmpeg")
set(vt_package_enhances_obs "obs-studio")
set(vt_package_enhances_mlt "kdenlive, shotcut, melt")
set(vt_package_enhances_gstreamer "gstreamer1.0-tools")
set(vt_package_addon_names "")
foreach(addon IN LISTS vt_package_addons)
    string(REGEX MATCHALL "[^ ]+" addon "${addon}")
    list(GET addon 0 component)
    list(GET addon 1 suffix)
    list(GET addon 2 needs_main)
    if(NOT component IN_LIST vt_package_components)
        continue()
    endif()
    set(package ${VT_PACKAGE_NAME}-${suffix})
    string(TOUPPER ${suffix} group)
    cpack_add_component_group(${suffix})
    cpack_add_component(${component} GROUP ${suffix})
    set(CPACK_DEBIAN_${group}_PACKAGE_NAME ${package})
    set(CPACK_DEBIAN_${group}_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_${group}_PACKAGE_SOURCE ${VT_PACKAGE_NAME})
    set(CPACK_DEBIAN_${group}_PACKAGE_ENHANCES "${vt_package_enhances_${suffix}}")
    set(CPACK_DEBIAN_${group}_DESCRIPTION
        "${vt_package_${component}_summary}\n${vt_package_about}\n\n${vt_package_${component}_description}")
    if(needs_main)
        set(CPACK_DEBIAN_${group}_PACKAGE_DEPENDS
            "${VT_PACKAGE_NAME} (= ${VT_PACKAGE_VERSION})")
    endif()
    # Debian's copyright file and changelog, in the package's own folder of docs.
    install(FILES ${vt_package_doc}/copyright ${vt_package_doc}/changelog.gz
        DESTINATION share/doc/${package} COMPONENT ${component})
    list(REMOVE_ITEM vt_package_components ${component})
    list(APPEND vt_package_addon_names ${package})
endforeach()
foreach(component IN LISTS vt_package_components)
    cpack_add_component(${component} GROUP main)
endforeach()

if(vt_package_addon_names)
    list(JOIN vt_package_addon_names ", " vt_package_addon_names)
    set(vt_package_addon_text "

The host programs that need a library of their own have a package each,
which only their users install: ${vt_package_addon_names}.")
else()
    set(vt_package_addon_text "")
endif()
set(CPACK_DEBIAN_MAIN_DESCRIPTION
"removes one-row streaks and line noise from video
${vt_package_about}

This package holds torvane, the command-line tool that cleans a video file;
torvane.so, the frei0r filter plug-in for ffmpeg, GStreamer and MLT; the
effect descriptions that make it an effect of its own in Kdenlive and in
Shotcut.${vt_package_addon_text}

torvane's --engine module, which runs the 32-bit Windows module under Wine,
is a feature of the build tree and the release archive, not of this package.")

include(CPack)
