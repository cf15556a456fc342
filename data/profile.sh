# The menu in front of every login on a terminal (ravlo(1)): at the end of
# ~/.profile (or ~/.bash_profile when there is one), in /etc/skel/.profile
# for new accounts, or as /etc/profile.d/navmenu.sh for every account.
# Logging out of the menu ends the login; should ravlo fail, the login goes
# on in the shell. Programs run from the menu have RAVLO_SESSION set, and
# logins without a terminal (scp, ssh host command) are left alone.
[ -t 0 ] && [ -z "$RAVLO_SESSION" ] && command -v ravlo >/dev/null && ravlo --local && exit
