#!/usr/bin/env bash
# Builds the .deb with CPack and checks that it pulls in SDL2 and holds the game, its pictures,
# the desktop entry, the icon and the manual pages where a desktop and man find them.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/morbilantesca_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
  *libsdl2-2.0-0*) ;;
  *) echo "the package does not depend on SDL2: $depends"; exit 1 ;;
esac
if [ -e "$build_dir/bin/morbilantesca-class" ]; then
  # The class server's QR codes and OpenSSL, and libcurl for the window game's class client.
  for lib in libqrencode4 libssl3 libcurl4; do
    case "$depends" in *"$lib"*) ;; *) echo "the package does not depend on $lib: $depends"; exit 1 ;; esac
  done
fi
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/morbilantesca ./usr/bin/morbilantesca-replay ./usr/share/morbilantesca/tavorin \
         ./usr/share/morbilantesca/graduor ./usr/share/applications/io.github.morbilantesca.Morbilantesca.desktop \
         ./usr/share/icons/hicolor/64x64/apps/morbilantesca.png ./usr/share/man/man6/morbilantesca.6 \
         ./usr/share/man/man1/morbilantesca-replay.1; do
  grep -q " $f\$" <<<"$contents" || { echo "the package lacks $f"; exit 1; }
done
if [ -e "$build_dir/bin/morbilantesca-class" ]; then
  for f in ./usr/bin/morbilantesca-class ./usr/share/man/man6/morbilantesca-class.6 \
           ./usr/lib/morbilantesca/libmorbilantesca-class-client.so; do
    grep -q " $f\$" <<<"$contents" || { echo "the package lacks $f"; exit 1; }
  done
fi
echo "package: ok ($deb)"
