# The Debian package video-torvane, made by CPack's DEB generator (scripts/package.sh runs
# it on the plain native build): what `cmake --install --prefix /usr` lays out, which is
# torvane, the frei0r plug-in, the Kdenlive and Shotcut effects and, where libobs was found,
# the OBS Studio filter module (component obs_filter), with Debian's copyright
# and changelog files. It leaves out the component module_engine (frame_host.exe and the
# module for --engine module): the package holds the native parts only. So its torvane is
# the one without --engine module (component torvane_native_engine_only), not the build
# tree's (component torvane_with_module_engine). A sanitizer build
# makes no package: its programs are not for users.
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
maintainers above. The package links FFmpeg's libraries (libavformat,
libavcodec, libavutil, libswresample, libswscale) as Debian ships them, under
their own licences: see /usr/share/doc/libavcodec59/copyright and the other
libraries' folders.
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

install(FILES ${vt_package_doc}/copyright ${vt_package_doc}/changelog.gz
    DESTINATION share/doc/${VT_PACKAGE_NAME})
install(FILES ${vt_package_doc}/torvane.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${VT_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "the Video Torvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "removes one-row streaks and line noise from video")
if(TARGET torvane_obs)
    set(vt_package_obs_filter "; and, in OBS Studio, a filter for capture sources
that cleans their frames live")
else()
    set(vt_package_obs_filter "")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Video Torvane removes one-row spikes (dropout streaks, line noise, tape
damage) from video, column by column in each colour channel.

This package holds torvane, the command-line tool that cleans a video file;
torvane.so, the frei0r filter plug-in for ffmpeg, GStreamer and MLT; the
effect descriptions that make it an effect of its own in Kdenlive and in
Shotcut${vt_package_obs_filter}.

torvane's --engine module, which runs the 32-bit Windows module under Wine,
is a feature of the build tree and the release archive, not of this package.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "kdenlive, shotcut, melt, ffmpeg, obs-studio")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every install component but the module engine and the torvane that runs it, in one package.
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
list(REMOVE_ITEM CPACK_COMPONENTS_ALL module_engine torvane_with_module_engine)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

include(CPack)
