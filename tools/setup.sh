#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Sourced by run.sh and test.sh.
set -euo pipefail

ZORVIK_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache mold
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-serialport-dev qt6-multimedia-dev
    libjpeg62-turbo-dev libtiff-dev libpng-dev zlib1g-dev qt6-image-formats-plugins
    libcurl4-openssl-dev python3-aiosmtpd python3-vobject openssl
    qt6-translations-l10n fonts-dejavu-core shared-mime-info desktop-file-utils libicu-dev
    qtkeychain-qt6-dev libsecret-1-0 dbus-daemon gnome-keyring radicale xandikos
    poppler-utils slapd ldap-utils python3-ldap
)

zorvik_missing_packages() {
    local missing=()
    for p in "${ZORVIK_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

zorvik_install_packages() {
    local missing
    missing=$(zorvik_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local apt=(apt-get install -y --no-install-recommends $missing)
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        sudo DEBIAN_FRONTEND=noninteractive apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    else
        echo "Paquets manquants. Installez-les avec :" >&2
        echo "  sudo apt-get install $missing" >&2
        exit 1
    fi
}
