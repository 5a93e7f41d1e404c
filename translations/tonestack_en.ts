<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Application</name>
    <message>
        <source>Langue : English</source>
        <translation>Language: français</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Les fenêtres seront en anglais au prochain démarrage.</source>
        <translation>The windows will be in English from the next start.</translation>
    </message>
    <message>
        <source>Les fenêtres seront en français au prochain démarrage.</source>
        <translation>The windows will be in French from the next start.</translation>
    </message>
</context>
<context>
    <name>CircuitFiles</name>
    <message>
        <source>Le fichier %1 n&apos;est pas un circuit : %2</source>
        <translation>The file %1 is not a circuit: %2</translation>
    </message>
    <message>
        <source>il dépasse %1 Kio.</source>
        <translation>it is larger than %1 KiB.</translation>
    </message>
    <message>
        <source>ce n&apos;est pas un texte UTF-8.</source>
        <translation>it is not UTF-8 text.</translation>
    </message>
    <message>
        <source>la ligne %1 n&apos;est ni une [section], ni une clé=valeur, ni un commentaire.</source>
        <translation>line %1 is neither a [section], nor a key=value, nor a comment.</translation>
    </message>
    <message>
        <source>la clé %1 de la section [%2] n&apos;est pas un nombre entier à partir de 1.</source>
        <translation>key %1 of section [%2] is not a whole number from 1 up.</translation>
    </message>
    <message>
        <source>Le fichier %1 a été écrit par une version plus récente du programme : il n&apos;est pas lu.</source>
        <translation>The file %1 was written by a newer version of the program: it is not read.</translation>
    </message>
    <message>
        <source>la ligne %1 ouvre la section [%2], que le programme ne connaît pas.</source>
        <translation>line %1 opens section [%2], which the program does not know.</translation>
    </message>
    <message>
        <source>la ligne %1 donne la clé %2 de la section [%3], que le programme ne connaît pas.</source>
        <translation>line %1 gives key %2 of section [%3], which the program does not know.</translation>
    </message>
    <message>
        <source>(aucune)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>la ligne %1 donne une deuxième fois la clé %2 de la section [%3].</source>
        <translation>line %1 gives key %2 of section [%3] a second time.</translation>
    </message>
    <message>
        <source>Impossible de lire le fichier %1 : %2</source>
        <translation>Cannot read the file %1: %2</translation>
    </message>
    <message>
        <source>Impossible de lire le fichier %1 : ce n&apos;est pas un fichier ordinaire (tube, périphérique ou dossier)</source>
        <translation>Cannot read the file %1: it is not a regular file (pipe, device or folder)</translation>
    </message>
    <message>
        <source>Borne inférieure</source>
        <translation>Lower bound</translation>
    </message>
    <message>
        <source>Borne supérieure</source>
        <translation>Upper bound</translation>
    </message>
    <message>
        <source>une valeur est refusée.</source>
        <translation>a value is refused.</translation>
    </message>
    <message>
        <source>Enregistrer le circuit</source>
        <translation>Save the circuit</translation>
    </message>
    <message>
        <source>Ouvrir un circuit</source>
        <translation>Open a circuit</translation>
    </message>
    <message>
        <source>Circuits (*.tonestack)</source>
        <translation>Circuits (*.tonestack)</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier %1 : %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>ce n&apos;est pas un fichier ordinaire (tube, périphérique ou dossier)</source>
        <translation>it is not a regular file (pipe, device or folder)</translation>
    </message>
    <message>
        <source>le fichier n&apos;a pas été écrit en entier</source>
        <translation>the file was not written whole</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>Rien n&apos;est tracé : choisissez d&apos;abord une plage de fréquences.</source>
        <translation>Nothing is plotted: choose a frequency range first.</translation>
    </message>
    <message>
        <source>Impossible d&apos;écrire le fichier %1 : %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>ce n&apos;est pas un fichier ordinaire (tube, périphérique ou dossier)</source>
        <translation>it is not a regular file (pipe, device or folder)</translation>
    </message>
    <message>
        <source>l&apos;écriture a échoué</source>
        <translation>writing failed</translation>
    </message>
    <message>
        <source>le fichier n&apos;a pas été écrit en entier</source>
        <translation>the file was not written whole</translation>
    </message>
    <message>
        <source>Exportation</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Diagramme de Bode de %1 Hz à %2 Hz, un point par colonne</source>
        <translation>Bode plot from %1 Hz to %2 Hz, one point per column</translation>
    </message>
    <message>
        <source>Le circuit n&apos;a pas pu être décrit en SPICE : une de ses valeurs sort de ce qu&apos;un simulateur sait lire.</source>
        <translation>The circuit could not be written as SPICE: one of its values is beyond what a simulator can read.</translation>
    </message>
    <message>
        <source>Le circuit n&apos;a pas pu être décrit en SPICE.</source>
        <translation>The circuit could not be written as SPICE.</translation>
    </message>
    <message>
        <source>Circuit ngspice, une analyse par colonne du tracé (*.cir)</source>
        <translation>ngspice circuit, one analysis per plot column (*.cir)</translation>
    </message>
    <message>
        <source>Circuit SPICE, balayage par décades (*.cir)</source>
        <translation>SPICE circuit, sweep by decades (*.cir)</translation>
    </message>
    <message>
        <source>Exporter l&apos;image</source>
        <translation>Export the image</translation>
    </message>
    <message>
        <source>Image PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Image SVG (*.svg)</source>
        <translation>SVG image (*.svg)</translation>
    </message>
    <message>
        <source>Le nom %1 ne finit ni par .png ni par .svg : le format de l&apos;image est celui de son extension.</source>
        <translation>The name %1 ends neither in .png nor in .svg: the image&apos;s format is the one its extension names.</translation>
    </message>
    <message>
        <source>Exporter les valeurs</source>
        <translation>Export the values</translation>
    </message>
    <message>
        <source>Valeurs CSV (*.csv)</source>
        <translation>CSV values (*.csv)</translation>
    </message>
    <message>
        <source>Exporter le circuit</source>
        <translation>Export the circuit</translation>
    </message>
</context>
<context>
    <name>Family</name>
    <message>
        <source>aigus</source>
        <translation>treble</translation>
    </message>
    <message>
        <source>basses</source>
        <translation>bass</translation>
    </message>
    <message>
        <source>médiums</source>
        <translation>middle</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>Le circuit a été modifié. Enregistrer les modifications ?</source>
        <translation>The circuit has been changed. Save the changes?</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Ne pas enregistrer</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>Tout (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icônes (*.ico);;MétaFichiers améliorés (*.emf);;MetaFichiers (*.wmf);;Images courantes (*.png *.jpg *.jpeg *.gif *.svg)</source>
        <translation>All (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;Enhanced metafiles (*.emf);;Metafiles (*.wmf);;Common images (*.png *.jpg *.jpeg *.gif *.svg)</translation>
    </message>
</context>
<context>
    <name>Plot::PlotWindow</name>
    <message>
        <source> Cliquer gauche pour afficher </source>
        <translation> Left-click to show values </translation>
    </message>
    <message>
        <source>Le facteur d&apos;agrandissement doit être un pourcentage supérieur à 0 (valeur saisie : &apos;%1&apos;).</source>
        <translation>The zoom factor must be a percentage greater than 0 (value typed: &apos;%1&apos;).</translation>
    </message>
    <message>
        <source>Avec un facteur de %1 %, l&apos;échelle sortirait des limites que le tracé accepte (de 0,001 à 1 000 000 pixels par unité). L&apos;échelle est gardée.</source>
        <translation>With a factor of %1 %, the scale would leave the limits the plot accepts (from 0.001 to 1,000,000 pixels per unit). The scale is kept.</translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>le fichier « %1 »</source>
        <translation>the file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>l&apos;imprimante « %1 »</source>
        <translation>the printer &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Aucune imprimante n&apos;est installée et aucun fichier PDF n&apos;est choisi : rien n&apos;a été imprimé.
Choisissez une imprimante ou un fichier PDF dans « Configurer l&apos;impression » (menu Impression), puis imprimez à nouveau.</source>
        <translation>No printer is installed and no PDF file is chosen: nothing was printed.
Choose a printer or a PDF file in &quot;Printer setup&quot; (Print menu), then print again.</translation>
    </message>
    <message>
        <source>L&apos;impression sur %1 a échoué : rien n&apos;a été imprimé.
Vérifiez l&apos;imprimante ou le fichier choisi dans « Configurer l&apos;impression ».</source>
        <translation>Printing to %1 failed: nothing was printed.
Check the printer or the file chosen in &quot;Printer setup&quot;.</translation>
    </message>
    <message>
        <source>
Le disque est plein.</source>
        <translation>
The disk is full.</translation>
    </message>
    <message>
        <source>Imprimé dans « %1 »</source>
        <translation>Printed to &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Imprimé sur l&apos;imprimante « %1 »</source>
        <translation>Printed on the printer &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Configurer l&apos;impression</source>
        <translation>Printer setup</translation>
    </message>
</context>
<context>
    <name>Readout</name>
    <message>
        <source>non défini</source>
        <translation>undefined</translation>
    </message>
    <message>
        <source>     // Écart / réf.</source>
        <translation>     // Difference / ref.</translation>
    </message>
</context>
<context>
    <name>Scene</name>
    <message>
        <source>Degrés</source>
        <translation>Degrees</translation>
    </message>
    <message>
        <source>Tracé de transmittances (Lieux de BODE) ..</source>
        <translation>Transfer function plot (BODE plots) ..</translation>
    </message>
    <message>
        <source>Référence : %1 0 à 10</source>
        <translation>Reference: %1 0 to 10</translation>
    </message>
</context>
<context>
    <name>TFAgArg</name>
    <message>
        <source>Echelle des phases</source>
        <translation>Phase scale</translation>
    </message>
    <message>
        <source>Facteur d&apos;agrandissement / réduction</source>
        <translation>Zoom in / out factor</translation>
    </message>
</context>
<context>
    <name>TFAgdB</name>
    <message>
        <source>Redéfinir l&apos;échelle des dB</source>
        <translation>Redefine the dB scale</translation>
    </message>
    <message>
        <source>Facteur d&apos;agrandissement / réduction</source>
        <translation>Zoom in / out factor</translation>
    </message>
</context>
<context>
    <name>TFC_trans</name>
    <message>
        <source>Tracé de transmittance</source>
        <translation>Transfer function plot</translation>
    </message>
    <message>
        <source>Plage de fréquences</source>
        <translation>Frequency range</translation>
    </message>
    <message>
        <source>Confirmer</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Borne inférieure</source>
        <translation>Lower bound</translation>
    </message>
    <message>
        <source>Borne supérieure</source>
        <translation>Upper bound</translation>
    </message>
    <message>
        <source> Quitter</source>
        <translation> Quit</translation>
    </message>
    <message>
        <source>QUITTER </source>
        <translation>QUIT </translation>
    </message>
</context>
<context>
    <name>TFL_mag_phase</name>
    <message>
        <source>Magnitude et phase</source>
        <translation>Magnitude and phase</translation>
    </message>
    <message>
        <source>&amp;Copier l&apos;image</source>
        <translation>&amp;Copy the image</translation>
    </message>
    <message>
        <source>Im&amp;pression</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Con&amp;figurer l&apos;imprimante</source>
        <translation>Printer &amp;setup</translation>
    </message>
    <message>
        <source>&amp;Imprimer</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Retour/ou corriger</source>
        <translation>&amp;Back/or correct</translation>
    </message>
</context>
<context>
    <name>TFL_module</name>
    <message>
        <source>Montrer &amp;Phase</source>
        <translation>Show &amp;Phase</translation>
    </message>
    <message>
        <source>&amp;Origine dB</source>
        <translation>dB &amp;Origin</translation>
    </message>
    <message>
        <source>&amp;Echelle dB</source>
        <translation>dB &amp;Scale</translation>
    </message>
    <message>
        <source>Plage de &amp;fréquences</source>
        <translation>&amp;Frequency range</translation>
    </message>
    <message>
        <source>&amp;Afficher les valeurs</source>
        <translation>Show &amp;values</translation>
    </message>
    <message>
        <source>&amp;Légende</source>
        <translation>&amp;Legend</translation>
    </message>
    <message>
        <source>&amp;Modifier le cartouche</source>
        <translation>E&amp;dit the title block</translation>
    </message>
    <message>
        <source>Placer le ca&amp;rtouche</source>
        <translation>Place the &amp;title block</translation>
    </message>
    <message>
        <source>&amp;Impression</source>
        <translation>P&amp;rint</translation>
    </message>
    <message>
        <source>&amp;Configurer l&apos;impression</source>
        <translation>Printer &amp;setup</translation>
    </message>
    <message>
        <source>Im&amp;primer</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Sauvegarder</source>
        <translation>Sav&amp;e</translation>
    </message>
    <message>
        <source>Copie l&apos;image dans le presse-papier</source>
        <translation>Copies the image to the clipboard</translation>
    </message>
    <message>
        <source>Fusionner magnitude et phase </source>
        <translation>Merge magnitude and phase </translation>
    </message>
    <message>
        <source>Copier dans le presse-papier</source>
        <translation>Copy to the clipboard</translation>
    </message>
    <message>
        <source>Exporter l&apos;image (PNG, SVG)…</source>
        <translation>Export the image (PNG, SVG)…</translation>
    </message>
    <message>
        <source>Exporter les valeurs (CSV)…</source>
        <translation>Export the values (CSV)…</translation>
    </message>
    <message>
        <source>Exporter le circuit (SPICE)…</source>
        <translation>Export the circuit (SPICE)…</translation>
    </message>
    <message>
        <source>Ouvrir un circuit…</source>
        <translation>Open a circuit…</translation>
    </message>
    <message>
        <source>Enregistrer le circuit…</source>
        <translation>Save the circuit…</translation>
    </message>
    <message>
        <source>Couleurs</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>Fond gris standard</source>
        <translation>Standard grey background</translation>
    </message>
    <message>
        <source>Fond blanc impression</source>
        <translation>White background for printing</translation>
    </message>
    <message>
        <source>Fond noir</source>
        <translation>Black background</translation>
    </message>
    <message>
        <source>SCHEMA</source>
        <translation>SCHEMATIC</translation>
    </message>
    <message>
        <source>&amp;Quitter</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Voulez-vous copier l&apos;image dans le presse-papier avant de quitter ?</source>
        <translation>Do you want to copy the image to the clipboard before quitting?</translation>
    </message>
    <message>
        <source>&amp;Oui</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Non</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cliquer gauche sur le cartouche puis faire glisser</source>
        <translation>Left-click on the title block, then drag</translation>
    </message>
    <message>
        <source>Faire glisser le cadre  haut &lt;-&gt; bas  puis relâcher</source>
        <translation>Drag the frame  up &lt;-&gt; down  then release</translation>
    </message>
    <message>
        <source>Magnitude de la transmittance</source>
        <translation>Transfer function magnitude</translation>
    </message>
    <message>
        <source>&amp;Créer le cartouche</source>
        <translation>&amp;Create the title block</translation>
    </message>
    <message>
        <source>Charger l&apos;image éq&amp;uation</source>
        <translation>Load the equation pict&amp;ure</translation>
    </message>
    <message>
        <source>Charger l&apos;image Sc&amp;héma</source>
        <translation>Load the sc&amp;hematic picture</translation>
    </message>
    <message>
        <source>Famille de cour&amp;bes</source>
        <translation>Fa&amp;mily of curves</translation>
    </message>
    <message>
        <source>Potentiomètre des &amp;médiums</source>
        <translation>&amp;Middle pot</translation>
    </message>
    <message>
        <source>Potentiomètre des &amp;basses</source>
        <translation>&amp;Bass pot</translation>
    </message>
    <message>
        <source>Potentiomètre des ai&amp;gus</source>
        <translation>&amp;Treble pot</translation>
    </message>
    <message>
        <source>&amp;Courbe seule</source>
        <translation>&amp;Single curve</translation>
    </message>
    <message>
        <source>&amp;Garder comme référence</source>
        <translation>&amp;Keep as reference</translation>
    </message>
    <message>
        <source>Comparer a&amp;vec un circuit…</source>
        <translation>Compare &amp;with a circuit…</translation>
    </message>
    <message>
        <source>Effacer la référe&amp;nce</source>
        <translation>Clear the refere&amp;nce</translation>
    </message>
    <message>
        <source>A&amp;juster les échelles</source>
        <translation>F&amp;it the scales</translation>
    </message>
    <message>
        <source>Ajus&amp;ter à chaque changement</source>
        <translation>Fit at ever&amp;y change</translation>
    </message>
</context>
<context>
    <name>TFL_phase</name>
    <message>
        <source>&amp;Magnitude</source>
        <translation>&amp;Magnitude</translation>
    </message>
    <message>
        <source>&amp;Origine des phases</source>
        <translation>Phase &amp;origin</translation>
    </message>
    <message>
        <source>&amp;Echelle de la phase</source>
        <translation>Phase &amp;scale</translation>
    </message>
    <message>
        <source>&amp;Degrés /Radians</source>
        <translation>&amp;Degrees /Radians</translation>
    </message>
    <message>
        <source>&amp;Afficher les valeurs</source>
        <translation>Show &amp;values</translation>
    </message>
    <message>
        <source>SCHEMA</source>
        <translation>SCHEMATIC</translation>
    </message>
    <message>
        <source>&amp;Retour</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>Faire glisser le cadre - haut  &lt;-&gt; bas   puis relâcher</source>
        <translation>Drag the frame - up  &lt;-&gt; down   then release</translation>
    </message>
    <message>
        <source>Phase de la transmittance</source>
        <translation>Transfer function phase</translation>
    </message>
</context>
<context>
    <name>TFLegend</name>
    <message>
        <source>Editer le cartouche</source>
        <translation>Edit the title block</translation>
    </message>
    <message>
        <source>&amp;Police</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>&amp;Couleur du fond</source>
        <translation>&amp;Background colour</translation>
    </message>
    <message>
        <source>Justification du texte</source>
        <translation>Text alignment</translation>
    </message>
    <message>
        <source>Centré</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>Droite</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Modifier les dimensions</source>
        <translation>Change the size</translation>
    </message>
    <message>
        <source>Largeur</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Hauteur</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Zone de saisie </source>
        <translation>Text area </translation>
    </message>
    <message>
        <source>Ouvrir</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Image incorrecte</source>
        <translation>Invalid image</translation>
    </message>
</context>
<context>
    <name>TFSchema</name>
    <message>
        <source>linéaire</source>
        <translation>linear</translation>
    </message>
    <message>
        <source>log inverse</source>
        <translation>reverse log</translation>
    </message>
    <message>
        <source>Schéma Tone Stack du Varnok interactif</source>
        <translation>Interactive Varnok Tone Stack schematic</translation>
    </message>
    <message>
        <source>Cacher</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>AIGUS</source>
        <translation>TREBLE</translation>
    </message>
    <message>
        <source>GRAVES</source>
        <translation>BASS</translation>
    </message>
    <message>
        <source>MEDIUMS</source>
        <translation>MIDDLE</translation>
    </message>
    <message>
        <source>Tracé</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>Fichier</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Ouvrir un circuit…</source>
        <translation>Open a circuit…</translation>
    </message>
    <message>
        <source>Enregistrer le circuit…</source>
        <translation>Save the circuit…</translation>
    </message>
    <message>
        <source>Loi du potentiomètre des aigus</source>
        <translation>Taper of the treble pot</translation>
    </message>
    <message>
        <source>Loi du potentiomètre des graves</source>
        <translation>Taper of the bass pot</translation>
    </message>
    <message>
        <source>Loi du potentiomètre des médiums</source>
        <translation>Taper of the middle pot</translation>
    </message>
    <message>
        <source>Source et charge</source>
        <translation>Source and load</translation>
    </message>
    <message>
        <source>Résistance de sortie de l&apos;étage qui attaque l&apos;entrée (0 : source idéale)</source>
        <translation>Output resistance of the stage driving the input (0: ideal source)</translation>
    </message>
    <message>
        <source>R charge</source>
        <translation>R load</translation>
    </message>
    <message>
        <source>Résistance de charge sur la sortie (vide, ∞ ou « aucune » : pas de résistance)</source>
        <translation>Load resistance on the output (empty, ∞ or &quot;none&quot;: no resistor)</translation>
    </message>
    <message>
        <source>C charge</source>
        <translation>C load</translation>
    </message>
    <message>
        <source>Capacité de charge sur la sortie, en parallèle (0 : aucune)</source>
        <translation>Load capacitance on the output, in parallel (0: none)</translation>
    </message>
    <message>
        <source>La valeur totale du potentiomètre %1</source>
        <translation>The total value of the pot %1</translation>
    </message>
    <message>
        <source>La capacité %1</source>
        <translation>The capacitor %1</translation>
    </message>
    <message>
        <source>La résistance de charge %1</source>
        <translation>The load resistor %1</translation>
    </message>
    <message>
        <source>La capacité de charge %1</source>
        <translation>The load capacitor %1</translation>
    </message>
    <message>
        <source>La résistance %1</source>
        <translation>The resistor %1</translation>
    </message>
    <message>
        <source>%1 (valeur saisie : &apos;%2&apos;).</source>
        <translation>%1 (value typed: &apos;%2&apos;).</translation>
    </message>
    <message>
        <source> s&apos;écrit %1 ou sans unité</source>
        <translation> is written %1 or without a unit</translation>
    </message>
    <message>
        <source>en farads (F)</source>
        <translation>in farads (F)</translation>
    </message>
    <message>
        <source>en ohms (Ω, ohm ou R)</source>
        <translation>in ohms (Ω, ohm or R)</translation>
    </message>
    <message>
        <source> ne peut pas être négative</source>
        <translation> cannot be negative</translation>
    </message>
    <message>
        <source>La résistance de charge doit être supérieure à 0 ; vide, ∞ ou « aucune » : pas de résistance de charge</source>
        <translation>The load resistance must be greater than 0; empty, ∞ or &quot;none&quot;: no load resistor</translation>
    </message>
    <message>
        <source> doit être supérieure à 0</source>
        <translation> must be greater than 0</translation>
    </message>
    <message>
        <source>R6 et R21 ne peuvent pas valoir 0 toutes les deux quand l&apos;interrupteur est fermé : leur mise en parallèle n&apos;a pas de valeur.</source>
        <translation>R6 and R21 cannot both be 0 when the switch is closed: their parallel combination has no value.</translation>
    </message>
    <message>
        <source>R6 et R21 sont trop grandes pour être mises en parallèle.</source>
        <translation>R6 and R21 are too large to be put in parallel.</translation>
    </message>
    <message>
        <source>Potentiomètre %1</source>
        <translation>Pot %1</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir le fichier %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>L&apos;interrupteur doit être « open » (ouvert) ou « closed » (fermé) (valeur lue : &apos;%1&apos;).</source>
        <translation>The switch must be &quot;open&quot; or &quot;closed&quot; (value read: &apos;%1&apos;).</translation>
    </message>
    <message>
        <source>La loi du potentiomètre %1 doit être lin, log10, log15, log20 ou revlog (valeur lue : &apos;%2&apos;).</source>
        <translation>The taper of the pot %1 must be lin, log10, log15, log20 or revlog (value read: &apos;%2&apos;).</translation>
    </message>
    <message>
        <source>Le réglage du potentiomètre %1 doit aller de 0 à 10 par pas de 0,1 (valeur lue : &apos;%2&apos;).</source>
        <translation>The setting of the pot %1 must go from 0 to 10 in steps of 0.1 (value read: &apos;%2&apos;).</translation>
    </message>
</context>
<context>
    <name>TFSelFreq</name>
    <message>
        <source>Modifier la plage de fréquences</source>
        <translation>Change the frequency range</translation>
    </message>
    <message>
        <source>Plage de fréquences</source>
        <translation>Frequency range</translation>
    </message>
    <message>
        <source>Borne inférieure</source>
        <translation>Lower bound</translation>
    </message>
    <message>
        <source>Borne supérieure</source>
        <translation>Upper bound</translation>
    </message>
</context>
<context>
    <name>TFmode</name>
    <message>
        <source>Choisir le mode</source>
        <translation>Choose the mode</translation>
    </message>
    <message>
        <source>Degrés</source>
        <translation>Degrees</translation>
    </message>
</context>
<context>
    <name>TypedText</name>
    <message>
        <source>&apos;%1&apos; n&apos;est pas une valeur entière correcte</source>
        <translation>&apos;%1&apos; is not a valid whole number</translation>
    </message>
    <message>
        <source>&apos;%1&apos; n&apos;est pas une valeur en virgule flottante correcte</source>
        <translation>&apos;%1&apos; is not a valid floating-point value</translation>
    </message>
    <message>
        <source>&apos;%1&apos; est hors de la plage des nombres que le calcul accepte : 0, ou de 2,3e-308 à 1,7e308 en valeur absolue.</source>
        <translation>&apos;%1&apos; is outside the range of numbers the computation accepts: 0, or from 2.3e-308 to 1.7e308 in absolute value.</translation>
    </message>
    <message>
        <source>Avec ces valeurs le calcul déborde : à %1 Hz le gain ou la phase n&apos;est plus un nombre, ou n&apos;a plus de chiffres sûrs. Les valeurs précédentes sont gardées.</source>
        <translation>With these values the computation overflows: at %1 Hz the gain or the phase is no longer a number, or has no reliable digits left. The previous values are kept.</translation>
    </message>
    <message>
        <source>La borne supérieure doit être un nombre de hertz supérieur à 0.</source>
        <translation>The upper bound must be a number of hertz greater than 0.</translation>
    </message>
    <message>
        <source>La borne inférieure ne peut pas être négative.</source>
        <translation>The lower bound cannot be negative.</translation>
    </message>
    <message>
        <source>La borne inférieure doit être un nombre de hertz supérieur à 0.</source>
        <translation>The lower bound must be a number of hertz greater than 0.</translation>
    </message>
    <message>
        <source>La borne inférieure doit être plus petite que la borne supérieure.</source>
        <translation>The lower bound must be smaller than the upper bound.</translation>
    </message>
    <message>
        <source>Erreur</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>La borne %1 est un nombre de hertz, sans unité (valeur lue : &apos;%2&apos;).</source>
        <translation>The %1 bound is a number of hertz, without a unit (value read: &apos;%2&apos;).</translation>
    </message>
    <message>
        <source>inférieure</source>
        <translation>lower</translation>
    </message>
    <message>
        <source>supérieure</source>
        <translation>upper</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>disque plein</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>quota du disque dépassé</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>permission refusée</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>opération non permise</source>
        <translation>operation not permitted</translation>
    </message>
    <message>
        <source>disque en lecture seule</source>
        <translation>read-only disk</translation>
    </message>
    <message>
        <source>dossier introuvable</source>
        <translation>folder not found</translation>
    </message>
    <message>
        <source>un élément du chemin n&apos;est pas un dossier</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>nom trop long</source>
        <translation>name too long</translation>
    </message>
    <message>
        <source>erreur d&apos;entrée-sortie</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>fichier trop gros</source>
        <translation>file too large</translation>
    </message>
</context>
</TS>
